// docs/reference.md: every motion operation from the engine's keyword table and
// its operand table (world/motion_operations), and every command of every file
// kind from the engine's keyword tables with what its arguments mean and what
// holds when it is absent. A keyword the engine knows and this file does not
// describe fails the generator, so the reference cannot fall behind.
#include "pendulum-docs/reference.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "event/scene_file_scene.h"
#include "resource/image_table.h"
#include "resource/sound/sound_table.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "script/command_file_reader.h"
#include "sprite/sprite_table.h"
#include "stage/boss_setting.h"
#include "stage/stage_setting.h"
#include "world/motion_operations.h"
#include "world/motion_table.h"
#include "world/motion_vm.h"
#include "world/object_files.h"

namespace pendulum::docs {
namespace {

// One row of a command table, filled by position in the order of these four members. The views do
// not own their text; here they are given string literals, which last for the whole run.
struct CommandNote {
  // Must equal the keyword in the engine's table exactly, since this is how printReference finds
  // the note.
  std::string_view keyword;
  // May hold Markdown, as may the two texts below. Pipes are escaped when the row is printed, but
  // a line break would end the table row.
  std::string_view arguments;  // what the values or the string are
  std::string_view absent;     // what holds without the statement
  std::string_view effect;
};

// One section of the second half of the reference. The keywords decide which rows appear and in
// what order; the notes are only looked up. A note without a matching keyword is not printed and
// not reported, so one list can serve several kinds of file.
struct FileKind {
  // Used as the section heading and also to name the file kind in the error for an undescribed
  // keyword.
  std::string_view title;
  // Printed as it stands in a paragraph, not in a table cell, so its pipes are not escaped.
  std::string_view files;
  // A view of the engine's own table, not a copy: a keyword added there turns up here without any
  // change to this member.
  std::span<const script::CommandSpec> keywords;
  std::vector<CommandNote> notes;
};

// Notes shared by the stage, boss stage and fall test sections. Each of them prints only the
// keywords its own table has, so a command of just one of these kinds can stand here without
// appearing in the others.
const std::vector<CommandNote>& stageNotes() {
  // Built at the first call and kept, so later calls return the same list by reference.
  static const std::vector<CommandNote> n = {
      {"setmapdata", "file name", "no map: no objects, the scene's default camera",
       "the map (10 columns of 48 x 48 cells)"},
      {"setimageload", "file name", "no list: every picture is loaded when first drawn, after a message box",
       "the image list: the pictures loaded behind the loading screen"},
      {"setsoundload", "file name", "no list", "the sound list (music needs `,1`: streamed)"},
      {"setbgimageid", "image number", "13", "the scrolling background picture"},
      {"setbgmusicid", "sound number (-1: none)", "-1", "the music, started on the first tick"},
      {"setstartpoint", "x, y (world pixels)", "0, 0 (off any map: give it)",
       "where the player starts; line i, column j of the map is centred on x = "
       "84 + 48 j, y = 264 + 48 i"},
      {"setstagetitleid", "EF type (negative: none; write FFFFFFFFh)", "140", "the title object created at tick 50"},
      {"setmcspriteid", "sprite number", "0", "the sprite every map chip is drawn with (channel = the cell's type)"},
      {"setcharacter", "character number", "0", "stored, no effect: the player is always character 0"},
      {"seteventbefore", "scene number (-1: none)", "-1", "the event scene opened at tick 410"},
      {"seteventafter", "scene number (-1: none)", "-1", "the event scene opened 45 ticks after the clear"},
      {"settimethreshold", "ticks", "7200", "after this many ticks the time bonus is 0"},
      {"setobjm_ea", "file name", "none: the category has no objects", "the EA object file (enemy attacks)"},
      {"setobjm_eb", "file name", "none: the category has no objects", "the EB object file (enemy bullets)"},
      {"setobjm_ec", "file name", "none: the category has no objects", "the EC object file (enemies)"},
      {"setobjm_ef", "file name", "none: the category has no objects", "the EF object file (effects)"},
      {"setobjm_it", "file name", "none: the category has no objects", "the IT object file (items)"},
      {"setobjm_mo", "file name", "none: the category has no objects", "the MO object file (map chips, scenery)"},
      {"setobjm_sb", "file name", "none: the category has no objects", "the SB object file (player shots)"},
      {"setobjm_sc", "file name", "none: the category has no objects", "the SC object file (the player)"},
      {"loadreplay", "file name", "none",
       "plays the replay back instead of the keys; the stage then goes to "
       "9000"},
      {"savereplay", "file name", "none", "records the stage's input into the file when the stage ends"},
      {"setreplaytime", "ticks", "0", "the length of the replay to record or play"},
      {"setnextscene", "scene number", "0 (the ending: give it)", "the scene after a clear"},
      {"addboss", "EC type, name image, x, y", "no bosses",
       "a boss (up to three), its name picture beside a bar of image 44; the "
       "stage is cleared when all are defeated"},
      {"settimelimit", "ticks", "300", "when it runs out, EC type 44 appears at the start point"},
  };
  return n;
}

// Notes for the commands of object files. Their order here does not matter for the output, which
// follows the keyword table; where the order of statements matters to a user, the text itself has
// to say so.
const std::vector<CommandNote>& objectFileNotes() {
  static const std::vector<CommandNote> n = {
      {"setobjectmax", "N", "no pool: nothing of the category can be created",
       "the pool size: how many objects of the category can live at once; "
       "write it first (it empties the type table)"},
      {"setpatternmax", "N", "no types", "the number of types, 0 to N - 1; write it second"},
      {"setbase", "T, motion, sprite, draw key, R0 ... R7, activity class",
       "motion -1 and sprite -1 (inert and invisible), draw key 0, registers "
       "0, activity class 0",
       "the script, the picture (higher draw keys draw later) and start "
       "registers. Activity class: 0 or 1 moves "
       "only near the screen; 2 also when inside the scroll window; 3 always "
       "moves and, in bounded categories, "
       "is neither refused outside the window nor removed when it leaves it; 4 "
       "as 3 and is always drawn"},
      {"setparam",
       "T, lifetime (ticks, 0: unlimited), max life, life, attack, defense, "
       "shock, endurance, recovery, impact, "
       "weight, sputter, gravity, friction, defeat",
       "lifetime unlimited, life 1 of 1, everything else 0", "life and the combat parameters"},
      {"settype", "T, hit class (0-15), then 16 reaction words towards hit classes 0-15",
       "hit class 0, every reaction word 0 (touches do nothing)",
       "how the type reacts to each hit class; copy the words of a type that "
       "behaves as you want"},
      {"setshape",
       "T, image directions, solid sides (1 left, 2 right, 4 bottom, 8 top), "
       "shape kind (1: rectangle), "
       "attraction radius, left, right, top, bottom (pixels from the position)",
       "1 direction, no solid sides, a rectangle of 0 x 0", "the picture's directions and the hit rectangle"},
      {"setetc",
       "T, score, drop IT type, defeat EF type, vanish EF type, attracts "
       "(0/1), attractable (0/1)",
       "score 0, no drop or effects (-1), no attraction", "rewards and attraction"},
  };
  return n;
}

// Builds the sections in the order they are printed. The result owns its notes but only views the
// keyword tables. A new file kind needs an entry here to get into the reference; a kind without
// one is not noticed by the completeness check.
std::vector<FileKind> fileKinds() {
  std::vector<CommandNote> objectSettings;
  // Object setting files share the setobjm_ commands with the stages. Picking those notes out of
  // the stage list keeps one wording for both; a new setobjm_ note is taken over by its prefix.
  for (const CommandNote& n : stageNotes())
    if (n.keyword.starts_with("setobjm_")) objectSettings.push_back(n);
  // One copy of the stage notes, copied again into each of the three sections that use it.
  std::vector<CommandNote> stages = stageNotes();
  return {
      {"Image table",
       "`Image\\DefineImage.txt`",
       imageDefinitionKeywords(),
       {{"setimagemax", "N", "no pictures", "the number of pictures; write it first"},
        {"setimage", "file name (an ERI picture)", "-", "the next picture: 0, 1, 2, ... in file order"}}},
      {"Image lists",
       "named by `setimageload` and `DataD\\*_ImageLoad.txt`",
       imageListKeywords(),
       {{"loadimage", "image number", "-",
         "loads the picture for the scene; every picture a scene draws belongs "
         "here (else the game stops on a message "
         "box the first time it is drawn)"}}},
      {"Sound table",
       "`Sound\\DefineSound.txt`",
       soundDefinitionKeywords(),
       {{"setsoundmax", "N", "no sounds", "the number of sounds; write it first"},
        {"setsound", "file name (a MIO sound)", "-", "the next sound: 0, 1, 2, ... in file order"}}},
      {"Sound lists",
       "named by `setsoundload` and `DataD\\*_SoundLoad.txt`",
       soundListKeywords(),
       {{"loadsound", "sound number, streamed (1: decoded while it plays, for music)", "streamed 0",
         "loads the sound for the scene"}}},
      {"Sprite table",
       "`Sprite\\DefineSprite.txt`",
       spriteDefinitionKeywords(),
       {{"setspritemax", "N", "no sprites", "the number of sprites; write it first"},
        {"setsprite", "file name (a sprite file)", "-", "the next sprite: 0, 1, 2, ... in file order"}}},
      {"Sprite files",
       "named by `setsprite`",
       spriteFileKeywords(),
       {{"setplaneid", "image number", "-1 (draws nothing)", "the picture the rectangles are cut from"},
        {"setrectnum", "N", "0", "the number of rectangles; write it before `getrect`"},
        {"setchnlnum", "N", "0", "the number of channels; write it before `setchannel`"},
        {"getrect", "N, width, height, x, y, pivot x, pivot y", "-",
         "the next N rectangles, in a row from (x, y), each with its pivot"},
        {"setchannel", "N, ticks per frame, then N rectangle numbers", "-",
         "the next channel: an animation of N frames"},
        {"rectenlarge", "rectangle, enlargement", "255", "the enlargement of one rectangle"},
        {"recttrans", "rectangle, offset", "0", "the transparency offset of one rectangle"}}},
      {"Motion table",
       "`Motion\\DefineMotion.txt`",
       motionDefinitionKeywords(),
       {{"setmotionmax", "N", "no motions", "the number of motions; write it first"},
        {"setmotion", "file name (a motion script)", "-",
         "compiles the next script: motion 0, 1, 2, ... in file order; one "
         "beyond the count is reported"}}},
      {"Object files", "named by `setobjm_*` and `DataD\\*_ObjectSetting.txt`", objectFileKeywords(),
       objectFileNotes()},
      {"Object setting files",
       "`DataC\\01_Setting.txt` ... `DataC\\93_Setting.txt`, "
       "`DataC\\LectDef.txt`",
       objectSettingKeywords(), objectSettings},
      {"Stage setting files",
       "`DataA\\01_StageSetting.txt` ... `DataA\\20_StageSetting.txt`, "
       "`DataE\\Demonstration.txt`",
       stageSettingKeywords(), stages},
      {"Boss stage setting files", "`DataB\\01_StageSetting.txt` ... `DataB\\16_StageSetting.txt`", bossStageKeywords(),
       stages},
      {"Fall test", "`DataB\\FallTest.txt`", fallTestKeywords(), stages},
      {"Scene files",
       "`DataC\\90_Scene.txt` ... `DataC\\93_Scene.txt`",
       sceneFileKeywords(),
       {{"seteventscene", "scene number (0 or -1: none)", "none", "the event scene opened over the picture"},
        {"setnextscene", "scene number", "none", "the scene after it"}}},
      {"Sub-weapon assignment file",
       "`DataE\\sbwpassign.txt`",
       resource::subWeaponKeywords(),
       {{"setsubweaponparam",
         "w (0-9), then type, distance, recoil, stop, cooldown, shot cooldown, "
         "cost, steering lock, input lock, "
         "invulnerability, hidden",
         "the built-in balance", "the eleven parameters of sub-weapon w"},
        {"rewritestartscene", "scene number", "9000 (the title)",
         "the scene the game starts with: 1101 starts in the first stage, "
         "skipping the title. For testing one "
         "scene, `pendulum --scene N` does the same without editing the "
         "file"}}},
  };
}

// Numbers operands from 0, so that a0 in a table row is the same a0 the Operands paragraph and the
// effect texts speak of.
std::string operandText(const MotionOperand& o, std::size_t i) {
  std::string s = "a" + std::to_string(i) + ": " + std::string(o.meaning);
  return s;
}

// Puts a statement together from the sample value of each operand: samples 3 and 5 give the
// keyword, a colon and 3,5 before the semicolon. An operation without operands keeps the colon,
// since the data language expects one after a keyword.
std::string example(std::string_view keyword, const MotionOperation& m) {
  std::string s = "`#" + std::string(keyword) + ":";
  for (std::size_t i = 0; i < m.operands.size(); ++i) s += (i ? "," : "") + std::to_string(m.operands[i].sample);
  return s + ";`";
}

// A bare pipe would end the cell and shift the rest of the row, so a|b becomes a\|b. Nothing else
// is changed.
std::string cellText(std::string_view s) {
  std::string out;
  for (const char c : s) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

}  // namespace

// Writes the whole page to standard output, operations first and file commands second, and every
// gap to standard error. A gap does not stop the run, so one run lists all of them; the return
// value is 0 only when none was found.
int printReference() {
  // Only ever changes from true to false, in the two places that report a keyword without a
  // description.
  bool complete = true;
  // The text is itself the printf format, with a single %d for the longest run. A percent sign
  // added to the prose would have to be written twice.
  std::printf(
      "# Reference: motion operations and commands\n\n"
      "Generated by `pendulum-docs reference` from the engine's "
      "keyword tables and its table of operands; do not "
      "edit by hand (the\n`docs_reference` test fails when this file "
      "and the engine differ). The data language is "
      "explained in\n[data-language.md](data-language.md); "
      "[keywords.md](keywords.md) lists every keyword with its "
      "code.\n\n"
      "## How a motion script runs\n\n"
      "**Cells.** Every statement that begins with `#` takes one cell, "
      "in file order, numbered from 0: markers, "
      "`setcellmaxauto`, misspelt\nand malformed statements included. "
      "Only `setcellmax` takes none; comments and "
      "blank lines take none. So cell k is the\n(k+1)-th `#` statement "
      "of the file (not counting `setcellmax`). "
      "`setcellmaxauto` sizes the script by the lines whose "
      "first\ncharacter is `#`: a statement indented with a "
      "space still takes a cell but is not counted, and the last "
      "statement then\ndoes not fit.\n\n"
      "**The instruction pointer.** The trace's `ip` is the cell the "
      "script runs next: after a `stop` in cell k it "
      "is k + 1. `pendulum\n--trace-motion CAT:TYPE` prints the file "
      "and line of every cell run.\n\n"
      "**A run.** Each tick the object's script runs from `ip`, cell "
      "after cell, until a `stop`: everything up to it "
      "happens in that tick.\nRunning past the last cell goes on at "
      "cell 0; `changemotion` goes on at cell 0 of the "
      "new motion in the same run; a jump to\nan undefined label goes "
      "on with the next cell. An object whose stun "
      "is above 0 does not run. A run that reaches no `stop`\nis cut "
      "after %d cells.\n\n"
      "**Order.** In a stage tick every object's script runs once, "
      "category by category (EC, EB, EA, SC, SB, MO, "
      "IT, then EF),\neach in slot order; then the player is steered "
      "and the contact pass runs. Special blocks "
      "interrupt this:\n\n"
      "- the constructor block (`flagconstructor`) runs inside the "
      "creation, before the creating statement goes on; "
      "a create or\n  generate operation then sets the new object's "
      "velocity, replacing what the constructor gave;\n"
      "- the destructor block (`flagdestructor`) runs when the object "
      "is killed (life 0 at the end of a tick, or "
      "removed);\n"
      "- the hit, no-hit, damage and no-damage blocks run during the "
      "contact pass, after every object has moved, "
      "with R0, R1, R2\n  set by the reaction and R3-R7 cleared; `ip` "
      "and R0-R7 are restored afterwards, R8-R11 "
      "keep what the block left.\n  Velocity set by `setvelocity` "
      "there is lost at the end of the tick; "
      "`setvelocityx`/`setvelocityy` last.\n\n"
      "**Operands.** a0, a1, ... are the statement's values in order. "
      "R[a0] is the register whose number is a0 "
      "(R0-R11); B[a0] is\nentry a0 of the buffer of 128 values all "
      "scripts share (cleared when a stage loads). "
      "Angles are 512 per turn (0 right, 128\ndown, 256 left, 384 up); "
      "speeds 1/256 pixel per tick; positions whole "
      "pixels. A first value may begin with `-` here.\n\n",
      static_cast<int>(kMaxCellsPerRun));

  // Register forms: each `...ur` keyword beside the keyword it takes its
  // operands for.
  std::map<std::string_view, std::int32_t> codes;
  // Several keywords may share one code. They are kept in table order, and the first of them is
  // the one used in the example.
  std::map<std::int32_t, std::vector<std::string_view>> keywordsOf;
  for (const script::CommandSpec& c : motionKeywords()) {
    // Only the keys are used later, to ask whether a keyword exists. They are views of the table's
    // own text.
    codes.emplace(c.keyword, c.code);
    keywordsOf[c.code].push_back(c.keyword);
  }
  std::printf(
      "**Register forms.** These operations take every operand from "
      "registers instead of the statement: "
      "`#setvelocityur:0,1;` is\n`setvelocity` with speed R0 and angle "
      "R1.\n\n| Value form | Register form |\n|---|---|\n");
  for (const script::CommandSpec& c : motionKeywords()) {
    if (!c.keyword.ends_with("ur")) continue;
    // Cutting off the two letters turns setvelocityur into setvelocity. The lookup below then
    // makes sure that such a keyword exists, so a word that merely ends in ur gets no row.
    const std::string_view base = c.keyword.substr(0, c.keyword.size() - 2);
    if (codes.count(base))
      std::printf("| `%.*s` | `%.*s` |\n", static_cast<int>(base.size()), base.data(),
                  static_cast<int>(c.keyword.size()), c.keyword.data());
  }

  // The operations, family by family (in the order of their lowest code), each
  // in code order.
  std::vector<std::string_view> families;
  // Collects each family at its first appearance, which gives the order of the sections. The
  // search through the list is linear, but it also keeps that order, which a set would not.
  for (const MotionOperation& m : motionOperations())
    if (std::find(families.begin(), families.end(), m.family) == families.end()) families.push_back(m.family);
  // Codes that received a row. The keyword table is compared with it after the sections are
  // printed.
  std::set<std::int32_t> described;
  for (const std::string_view family : families) {
    std::string title(family);
    // Turns the first letter into a capital by its distance from a. This needs a family name that
    // begins with a lower-case ASCII letter; any other character would be shifted to a wrong one.
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    std::printf(
        "\n## %s\n\n| Keyword | Code | Operands | Effect | Example "
        "|\n|---|---|---|---|---|\n",
        title.c_str());
    // Goes through the complete table for each family, so operations of one family come together
    // in one section even if their codes are not neighbours.
    for (const MotionOperation& m : motionOperations()) {
      if (m.family != family) continue;
      auto k = keywordsOf.find(m.code);
      if (k == keywordsOf.end()) continue;  // a code no keyword produces
      // Marked only once a keyword is found, just before the row is printed, so a code in this set
      // has a row in the page.
      described.insert(m.code);
      std::string names, operands;
      // All keywords of the code share one row, separated by commas, each in its own code marks.
      for (const std::string_view n : k->second) names += (names.empty() ? "`" : ", `") + std::string(n) + "`";
      for (std::size_t i = 0; i < m.operands.size(); ++i) operands += (i ? "; " : "") + operandText(m.operands[i], i);
      // A dash keeps the cell from looking forgotten when an operation takes nothing.
      if (operands.empty()) operands = "-";
      // A negative code is shown as none instead of as a number.
      const std::string code = m.code < 0 ? std::string("none") : std::to_string(m.code);
      // The temporary strings made by cellText and example live until the end of this statement,
      // so their c_str pointers are valid for the call and must not be kept beyond it.
      std::printf("| %s | %s | %s | %s | %s |\n", names.c_str(), code.c_str(), cellText(operands).c_str(),
                  cellText(m.effect).c_str(), example(k->second.front(), m).c_str());
    }
  }
  // The check runs from the keywords to the operand table. Two keywords that share an undescribed
  // code are both reported, each by its name.
  for (const script::CommandSpec& c : motionKeywords()) {
    if (!described.count(c.code)) {
      // Goes to standard error, so the message does not end up in the page when standard output is
      // redirected into a file. The precision form of %s is needed because a string_view need not
      // end in a zero byte, and it takes an int, hence the casts.
      std::fprintf(stderr,
                   "pendulum-docs: motion keyword '%.*s' (code %d) has no "
                   "entry in the operand table\n",
                   static_cast<int>(c.keyword.size()), c.keyword.data(), c.code);
      complete = false;
    }
  }

  std::printf(
      "\n# Commands of every file kind\n\n"
      "Statements are `#keyword:arguments;`. \"Without it\" is what "
      "holds when a file does not give the statement.\n");
  // The list returned by fileKinds() lives until the loop ends, so the note pointers taken from it
  // below stay valid.
  for (const FileKind& kind : fileKinds()) {
    std::printf(
        "\n## %.*s\n\nFiles: %.*s.\n\n| Keyword | Arguments | Without "
        "it | What it does |\n|---|---|---|---|\n",
        static_cast<int>(kind.title.size()), kind.title.data(), static_cast<int>(kind.files.size()), kind.files.data());
    // Rows follow the engine's table, so the reference shows exactly the keywords a file kind
    // accepts, minus those reported as undescribed.
    for (const script::CommandSpec& c : kind.keywords) {
      const CommandNote* note = nullptr;
      // Looks through all notes without stopping at a match, so if a keyword were described twice,
      // the later note would be printed.
      for (const CommandNote& n : kind.notes)
        if (n.keyword == c.keyword) note = &n;
      // The keyword gets an error instead of a half-empty row, and the remaining ones are still
      // checked.
      if (!note) {
        std::fprintf(stderr, "pendulum-docs: %.*s: keyword '%.*s' is not described\n",
                     static_cast<int>(kind.title.size()), kind.title.data(), static_cast<int>(c.keyword.size()),
                     c.keyword.data());
        complete = false;
        continue;
      }
      // The keyword is printed unescaped, while the three descriptions go through cellText because
      // they are free text and may contain a pipe.
      std::printf("| `%.*s` | %s | %s | %s |\n", static_cast<int>(c.keyword.size()), c.keyword.data(),
                  cellText(note->arguments).c_str(), cellText(note->absent).c_str(), cellText(note->effect).c_str());
    }
  }
  // With any gap the result is 1, even though the page has been printed by then; whoever calls
  // this has to look at the value before using the output.
  return complete ? 0 : 1;
}

}  // namespace pendulum::docs
