// pendulum-check on a small game folder: clean, it reports nothing; with one planted fault of
// each kind, it reports each at its file and line, and nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "media/eri_encoder.h"
#include "media/mio_encoder.h"
#include "pendulum-check/game_check.h"
#include "stage/map_data.h"
#include "support/game_fixture.h"

namespace pendulum::check {
namespace {

using testing::TempGameFolder;

std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h) {
  media::Picture p = media::Picture::make(w, h, media::PixelLayout::Bgr32);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<std::uint8_t>(i * 7);
  return media::encodeEri(p);
}

std::vector<std::uint8_t> sound() {
  media::Pcm pcm;
  pcm.channels = 1;
  pcm.bitsPerSample = 16;
  pcm.sampleRate = 22050;
  for (int i = 0; i < 2000; ++i) {
    pcm.bytes.push_back(static_cast<std::uint8_t>(i * 13));
    pcm.bytes.push_back(static_cast<std::uint8_t>(i % 7));
  }
  return media::encodeMio(pcm);
}

// The files of a small, clean game: one stage, one sprite, one motion script, the menu files.
std::map<std::string, std::string> cleanTexts() {
  std::map<std::string, std::string> t;
  t["Image\\DefineImage.txt"] = "#setimagemax:2;\n#setimage:Image\\a.eri;\n#setimage:Image\\b.eri;\n";
  t["Sound\\DefineSound.txt"] = "#setsoundmax:1;\n#setsound:Sound\\s.mio;\n";
  t["Sprite\\DefineSprite.txt"] = "#setspritemax:1;\n#setsprite:Sprite\\p.txt;\n";
  t["Sprite\\p.txt"] =
      "// the player: two 16 x 16 frames of image 0 (32 x 16)\n"
      "#setplaneid:0;\n#setrectnum:2;\n#setchnlnum:1;\n#getrect:2,16,16,0,0,8,8;\n#setchannel:2,4,0,1;\n";
  t["Motion\\DefineMotion.txt"] = "#setmotionmax:1;\n#setmotion:Motion\\m.txt;\n";
  t["Motion\\m.txt"] = "#setcellmaxauto:0;\n#flag:0;\n#setvelocity:256,128;\n#jumptoflag:0;\n#changemotion:0;\n";
  t["DataE\\sbwpassign.txt"] = "// defaults\n";
  t["Object\\Obj.txt"] = "#setobjectmax:8;\n#setpatternmax:2;\n#setbase:0,0,0,10;\n#setbase:1,-1,0,10;\n";
  t["DataA\\01_StageSetting.txt"] =
      "#setmapdata:DataA\\01.map;\n#setimageload:DataA\\ImageLoad.txt;\n#setsoundload:DataA\\SoundLoad.txt;\n"
      "#setobjm_sc:Object\\Obj.txt;\n#setobjm_sb:Object\\Obj.txt;\n#setobjm_ec:Object\\Obj.txt;\n"
      "#setobjm_eb:Object\\Obj.txt;\n#setobjm_ea:Object\\Obj.txt;\n#setobjm_mo:Object\\Obj.txt;\n"
      "#setobjm_it:Object\\Obj.txt;\n#setobjm_ef:Object\\Obj.txt;\n"
      "#setbgimageid:1;\n#setbgmusicid:0;\n#setmcspriteid:0;\n#setnextscene:9000;\n#setstartpoint:300,300;\n";
  // A boss stage (scene 1201) and the fall test (scenes 1 and 3201 read the same file): bosses of
  // the enemy file's two types, one with no name picture (-1).
  t["DataB\\01_StageSetting.txt"] =
      "#setmapdata:DataA\\01.map;\n#setimageload:DataA\\ImageLoad.txt;\n#setsoundload:DataA\\SoundLoad.txt;\n"
      "#setobjm_ec:Object\\Obj.txt;\n#setobjm_mo:Object\\Obj.txt;\n#setobjm_it:Object\\Obj.txt;\n"
      "#setbgimageid:0;\n#setbgmusicid:0;\n#setmcspriteid:0;\n#addboss:0,1,120,40;\n#addboss:1,-1,200,40;\n"
      "#settimelimit:600;\n#setnextscene:9000;\n#setstartpoint:300,300;\n";
  t["DataB\\FallTest.txt"] =
      "#setimageload:DataA\\ImageLoad.txt;\n#setsoundload:DataA\\SoundLoad.txt;\n#setobjm_ec:Object\\Obj.txt;\n"
      "#setbgimageid:1;\n#setbgmusicid:0;\n#addboss:1,0,160,40;\n#setnextscene:9000;\n";
  // An event scene (1901) and the lecture: a script and an object setting file each.
  t["DataC\\01_Script.txt"] =
      "#setobjectmax:2;\n#objectcreate:1,1,320,240;\n#playbgm:0;\n#message:hello;\n#waitinput:;\n#setnextscene:9000;\n"
      "#endscript:;\n";
  t["DataC\\01_Setting.txt"] = "#setobjm_ec:Object\\Obj.txt;\n#setobjm_ef:Object\\Obj.txt;\n";
  t["DataC\\LectScr.txt"] = "#endscript:;\n";
  t["DataC\\90_Scene.txt"] = "#seteventscene:1901;\n#setnextscene:9000;\n";
  t["DataC\\LectDef.txt"] = "#setobjm_ef:Object\\Obj.txt;\n";
  t["DataA\\ImageLoad.txt"] = "#loadimage:0;\n#loadimage:1;\n";
  t["DataA\\SoundLoad.txt"] = "#loadsound:0,0;\n";
  for (const char* menu : {"Title", "Pause", "Continue", "KeyAssign", "ExpEnd"})
    t[std::string("DataD\\") + menu + "_ObjectSetting.txt"] = "#setobjectmax:4;\n#setpatternmax:1;\n#setbase:0,0,0,0;\n";
  for (const char* menu : {"Title", "ExpEnd"}) {
    t[std::string("DataD\\") + menu + "_ImageLoad.txt"] = "#loadimage:1;\n";
    t[std::string("DataD\\") + menu + "_SoundLoad.txt"] = "#loadsound:0,0;\n";
  }
  return t;
}

void writeGame(TempGameFolder& game, const std::map<std::string, std::string>& texts) {
  for (const auto& [path, text] : texts) game.writeText(path, text);
  game.writeBytes("Image\\a.eri", picture(32, 16));
  game.writeBytes("Image\\b.eri", picture(8, 8));
  game.writeBytes("Sound\\s.mio", sound());
  // Two map lines: a map chip of type 1, an enemy of type 1 and an item of type 0.
  std::vector<std::int32_t> cells(20, 0);
  cells[3] = 1;
  cells[12] = 1 << 16 | 1;
  cells[19] = 4 << 16;
  game.writeBytes("DataA\\01.map", encodeMapFile(2, cells));
}

std::string run(const std::string& command, int& status) {
  std::string out;
  // In sanitizer builds the leak checker would report the font library's suppressed leaks at exit.
  FILE* p = popen(("LSAN_OPTIONS=print_suppressions=0 " + command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

TEST(PendulumCheck, CleanGameHasNoFindings) {
  TempGameFolder game;
  writeGame(game, cleanTexts());
  const auto findings = checkGameFolder(game.root());
  for (const auto& f : findings) ADD_FAILURE() << formatFinding(f);
  // The check shows no message box of its own and leaves the folder and sink it found.
  EXPECT_TRUE(game.dialogs().empty());
  EXPECT_EQ(&gameFolder(), &game.folder());

  int status = -1;
  const std::string out = run(std::string(PENDULUM_CHECK_TOOL) + " " + game.root().string(), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "");
}

TEST(PendulumCheck, FindsEveryPlantedFaultAtItsFileAndLine) {
  auto t = cleanTexts();
  // A statement without ":" on line 5, after a comment and a blank line: the engine shows its own
  // position counter, 8. Written with CR LF line ends, as the game's own files are.
  t["Sprite\\p.txt"] =
      "// the player\r\n#setplaneid:0;\r\n\r\n#setrectnum:2;\r\n#rectenlarge 0,255;\r\n"
      "#getrect:2,16,16,8,0,8,8;\r\n#setchnlnum:1;\r\n#setchannel:2,4,0,5;\r\n";
  t["Image\\DefineImage.txt"] += "#setimage:Image\\a.eri;\n";                     // beyond the count
  t["Object\\Obj.txt"] += "#setparam:2,0,10;\n";                                 // type outside the table
  t["Motion\\m.txt"] = "#setcellmaxauto:0;\n#flag:0;\n#jumptoflag:3;\n#changemotion:7;\n";  // no label 3, no motion 7
  t["DataA\\01_StageSetting.txt"] += "#loadreplay:DataA\\r.rpl;\n#setreplaytime:3;\n#setnextscene:1234;\n";
  t["DataA\\SoundLoad.txt"] = "#loadsound:0,0;\n#loadsound:4,0;\n";
  t["DataD\\Title_SoundLoad.txt"] = "";
  t["DataD\\Pause_ObjectSetting.txt"] = "#setobjectmax:4;\n#SetPatternMax:1;\n#setbase:0,0,9,0;\n";  // sprite 9
  t.erase("DataD\\ExpEnd_ImageLoad.txt");  // named by the catalogue, missing
  // A boss of a type the enemy file lacks, a fourth boss, a name picture outside the table.
  t["DataB\\01_StageSetting.txt"] += "#addboss:5,0,0,0;\n#addboss:0,0,0,0;\n";
  t["DataB\\FallTest.txt"] =
      "#setimageload:DataA\\ImageLoad.txt;\n#setsoundload:DataA\\SoundLoad.txt;\n#setobjm_ec:Object\\Gone.txt;\n"
      "#addboss:0,7,160,40;\n";
  // An event setting naming a missing object file; the lecture without its script.
  t["DataC\\01_Setting.txt"] = "#setobjm_ec:Object\\Enemy.txt;\n#setobjm_ef:Object\\Obj.txt;\n";
  // An event script: a statement over two lines creating an effect type the effect file lacks in
  // a slot setobjectmax did not make, a sound outside the table, a command the scene does not know.
  t["DataC\\01_Script.txt"] =
      "// opening\n#setobjectmax:1;\n#objectcreate:1,\n  5,0,0;\n#playsound:3; #Wait:10;\n#endscript:;\n";
  t.erase("DataC\\LectScr.txt");
  t["DataC\\90_Scene.txt"] = "#seteventscene:1901;\n#setnextscene:1999;\n";  // no scene 1999

  TempGameFolder game;
  writeGame(game, t);
  game.writeBytes("Image\\b.eri", {'E', 'n', 't', 'i', 's', 0, 0, 0});             // does not decode
  game.writeBytes("Sound\\s.mio", std::vector<std::uint8_t>(40, 0x11));              // does not decode
  game.writeBytes("DataA\\r.rpl", std::vector<std::uint8_t>(20, 0));                 // 20 bytes, not 3 x 8
  std::vector<std::int32_t> cells(20, 0);
  cells[13] = 1 << 16 | 9;  // enemy type 9 of 2, map line 1
  game.writeBytes("DataA\\01.map", encodeMapFile(2, cells));

  struct Want {
    std::string file;
    std::uint32_t line;
    std::string message;  // a part of the finding's message
    std::string engine;   // the engine's text, or empty
  };
  const std::vector<Want> want = {
      {"DataA\\01.map", 4, "map line 1, column 3 (x 228, y 312): 1:9 names type 9, but 'Object\\Obj.txt' defines 2 types", ""},
      {"DataA\\01_StageSetting.txt", 17, "'DataA\\r.rpl' holds 20 bytes, but setreplaytime:3 asks for 24", ""},
      {"DataA\\01_StageSetting.txt", 19, "setnextscene: scene number 1234 is not a scene the game knows", ""},
      {"DataA\\SoundLoad.txt", 2, "loadsound: sound number 4 outside the sound table (0 to 0)", ""},
      {"DataB\\01_StageSetting.txt", 15, "addboss: type 5, but the enemy file 'Object\\Obj.txt' (setobjm_ec) defines 2 types", ""},
      {"DataB\\01_StageSetting.txt", 16, "addboss: more than 3 bosses; this one is ignored", ""},
      {"DataB\\FallTest.txt", 3, "'Object\\Gone.txt' is named here but missing", "Object\\Gone.txtを開けませんでした。"},
      {"DataB\\FallTest.txt", 4, "addboss: image number 7 outside the image table (0 to 1)", ""},
      {"DataB\\FallTest.txt", 4, "addboss: type 0, but the enemy file 'Object\\Gone.txt' (setobjm_ec) defines 0 types", ""},
      {"DataC\\01_Script.txt", 3, "objectcreate: type 5, but the effect file 'Object\\Obj.txt' (setobjm_ef) defines 2 types", ""},
      {"DataC\\01_Script.txt", 3, "objectcreate: slot 1 outside the 1 of setobjectmax", ""},
      {"DataC\\01_Script.txt", 5, "playsound: sound number 3 outside the sound table (0 to 0)", ""},
      {"DataC\\01_Script.txt", 5, "'wait' is not an event script command: the scene shows \"Command = wait\"", ""},
      {"DataC\\01_Setting.txt", 1, "'Object\\Enemy.txt' is named here but missing", "Object\\Enemy.txtを開けませんでした。"},
      {"DataC\\90_Scene.txt", 2, "setnextscene: scene number 1999 is not a scene the game knows", ""},
      {"DataC\\LectScr.txt", 0, "missing, but scene 9004 reads it with 'DataC\\LectDef.txt'", ""},
      {"DataD\\ExpEnd_ImageLoad.txt", 0, "reported by the engine", "DataD\\ExpEnd_ImageLoad.txtを開けませんでした。"},
      {"DataD\\Pause_ObjectSetting.txt", 3, "setbase: sprite number 9 outside the sprite table (0 to 0)", ""},
      {"Image\\DefineImage.txt", 3, "picture 'Image\\b.eri' does not decode as an ERI picture", ""},
      {"Image\\DefineImage.txt", 4, "setimage beyond the 2 declared by setimagemax", ""},
      {"Motion\\m.txt", 3, "jumptoflag: label 3 is not defined in this script", ""},
      {"Motion\\m.txt", 4, "changemotion: motion number 7 outside the motion table (0 to 0)", ""},
      {"Object\\Obj.txt", 5, "setparam: type 2 outside the 2 types of setpatternmax", ""},
      {"Sound\\DefineSound.txt", 2, "sound 'Sound\\s.mio' does not decode", "Sound\\s.mioを読み込めませんでした。"},
      {"Sprite\\p.txt", 5,
       "rectenlarge: missing ':' after the keyword [the engine's \"8行目\" is its position counter in hexadecimal (8), "
       "not a line: this is line 5]",
       "Sprite\\p.txt  8行目"},
      {"Sprite\\p.txt", 6, "getrect: frames reach (40, 16) outside image 0 (32 x 16)", ""},
      {"Sprite\\p.txt", 8, "setchannel: frame 1 names rectangle 5 of 2 (setrectnum)", ""},
  };
  const auto findings = checkGameFolder(game.root());
  std::string all;
  for (const auto& f : findings) all += formatFinding(f) + "\n";
  ASSERT_EQ(findings.size(), want.size()) << all;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(all);
    EXPECT_EQ(findings[i].file, want[i].file) << i;
    EXPECT_EQ(findings[i].line, want[i].line) << want[i].message;
    EXPECT_NE(findings[i].message.find(want[i].message), std::string::npos) << findings[i].message;
    EXPECT_EQ(findings[i].engineText, want[i].engine) << want[i].message;
  }

  int status = -1;
  const std::string json = run(std::string(PENDULUM_CHECK_TOOL) + " " + game.root().string() + " --json", status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(json.find(R"j({"file":"DataA\\SoundLoad.txt","line":2,"message":"loadsound: sound number 4 outside the sound table (0 to 0)","engine":"","kind":"number"})j"),
            std::string::npos)
      << json;
}

// The mistakes the engine passes over in silence, and its reader messages explained: each planted
// once in the clean game, each found at its file and line with its kind.
TEST(PendulumCheck, FindsSilentMistakesAndExplainsReaderMessages) {
  auto t = cleanTexts();
  // Types 2 and 3 are below setpatternmax but never defined; the stage's EB file has one type.
  t["Object\\Obj.txt"] = "#setobjectmax:8;\n#setpatternmax:4;\n#setbase:0,0,0,10;\n#setbase:1,-1,0,10;\n";
  t["Object\\EB.txt"] = "#setobjectmax:8;\n#setpatternmax:1;\n#setbase:0,-1,0,10;\n";
  std::string& stage = t["DataA\\01_StageSetting.txt"];
  stage.replace(stage.find("#setobjm_eb:Object\\Obj.txt;"), 27, "#setobjm_eb:Object\\EB.txt; ");
  stage.replace(stage.find("DataA\\ImageLoad.txt"), 19, "DataA\\ImageLoad1.txt");
  stage.replace(stage.find("#setstartpoint:300,300;"), 23, "#setstartpoint:300,400;");  // the map ends at y 335
  stage += "#setstagetitleid:-2;\n#settimethreshhold:100;\n";                           // lines 17, 18
  t["DataA\\ImageLoad1.txt"] = "#loadimage:0;\n";  // not the background, image 1
  t["Motion\\m.txt"] += "#setregister:12,0;\n#copybuftoreg:130,1;\n#createeb:16,0,1,768,0;\n#createec:16,0,2,768,0;\n"
                        "#setvelocty:256,0;\n";  // lines 6-10
  t["DataB\\01_StageSetting.txt"] += "#addboss:2,1,120,40;\n";  // line 15

  TempGameFolder game;
  writeGame(game, t);
  std::vector<std::int32_t> cells(20, 0);
  cells[3] = 1;
  cells[12] = 1 << 16 | 1;
  cells[15] = 1 << 16 | 3;  // map line 1, column 5: enemy type 3, never defined
  game.writeBytes("DataA\\01.map", encodeMapFile(2, cells));

  struct Want {
    std::string file;
    std::uint32_t line;
    std::string kind;
    std::string message;  // a part of the finding's message
    std::string engine;
  };
  const std::vector<Want> want = {
      {"DataA\\01.map", 4, "undefined-type",
       "map line 1, column 5 (x 324, y 312): 1:3 names type 3, which 'Object\\Obj.txt' does not define", ""},
      {"DataA\\01_StageSetting.txt", 12, "unloaded-picture",
       "setbgimageid draws image 1, which the image list 'DataA\\ImageLoad1.txt' of 'DataA\\01_StageSetting.txt' does "
       "not load: add #loadimage:1;",
       ""},
      {"DataA\\01_StageSetting.txt", 16, "start-point",
       "setstartpoint: (300, 400) is off the map 'DataA\\01.map', which covers x 60 to 539 and y 240 to 335", ""},
      {"DataA\\01_StageSetting.txt", 17, "syntax",
       "setstagetitleid: a first value cannot start with '-' (\":-\" reads as one symbol): write FFFFFFFEh for -2 "
       "[the engine's \"11行目\" is its position counter in hexadecimal (17), not a line: this is line 17]",
       "DataA\\01_StageSetting.txt  11行目"},
      {"DataA\\01_StageSetting.txt", 18, "unknown-keyword",
       "'settimethreshhold' is not a keyword of this file (did you mean settimethreshold?)",
       "DataA\\01_StageSetting.txt  12行目 そんなコマンドないです"},
      {"DataB\\01_StageSetting.txt", 15, "undefined-type",
       "addboss: type 2, which 'Object\\Obj.txt' (setobjm_ec) does not define", ""},
      {"Motion\\m.txt", 6, "register", "setregister: argument 1 names register 12, but there are only R0 to R11", ""},
      {"Motion\\m.txt", 7, "register", "copybuftoreg: argument 1 names buffer entry 130", ""},
      {"Motion\\m.txt", 8, "foreign-type",
       "createeb: EB type 1, but 'Object\\EB.txt' has only types 0 to 0 (setpatternmax:1) (in "
       "'DataA\\01_StageSetting.txt', where SC type 0 runs motion 0)",
       ""},
      {"Motion\\m.txt", 8, "foreign-type", "createeb: EB type 1, but the scene names no file for that category", ""},
      {"Motion\\m.txt", 9, "undefined-type", "createec: EC type 2, but 'Object\\Obj.txt' does not define it", ""},
      {"Motion\\m.txt", 9, "foreign-type", "createec: EC type 2, but the scene names no file for that category", ""},
      {"Motion\\m.txt", 10, "unknown-keyword", "'setvelocty' is not a keyword of this file (did you mean setvelocity?)",
       "Motion\\m.txt  setvelocty  A行目 そんなコマンドないです"},
  };
  const auto findings = checkGameFolder(game.root());
  std::string all;
  for (const auto& f : findings) all += f.kind + " " + formatFinding(f) + "\n";
  SCOPED_TRACE(all);
  std::vector<const Finding*> fresh;  // the findings of the kinds above
  for (const auto& f : findings)
    for (const auto& w : want)
      if (f.kind == w.kind) {
        fresh.push_back(&f);
        break;
      }
  EXPECT_EQ(fresh.size(), want.size());
  for (const auto& w : want) {
    const bool found = std::any_of(fresh.begin(), fresh.end(), [&](const Finding* f) {
      return f->file == w.file && f->line == w.line && f->message.find(w.message) != std::string::npos &&
             f->engineText == w.engine;
    });
    EXPECT_TRUE(found) << w.file << ":" << w.line << " " << w.kind << " " << w.message;
  }
}

}  // namespace
}  // namespace pendulum::check
