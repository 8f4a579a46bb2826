// pendulum-new: adds the table entries of a new enemy or a new stage to a game folder, with the
// next free numbers, and prints what it added and where. It only appends: no existing picture,
// sprite, motion, type or stage changes its number.
//
//   pendulum-new DIR enemy NAME [--objects FILE]   a picture, a sprite, a motion and an EC type
//   pendulum-new DIR stage NUMBER                   DataA\NN_StageSetting.txt with its own lists
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "media/eri_encoder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: pendulum-new DIR enemy NAME [--objects OBJECT-FILE]\n"
    "       pendulum-new DIR stage NUMBER\n";

// A text file of the game, kept as lines with its own line ends.
struct TextFile {
  // Existing files get this through resolve(), so it may differ in case from data; new files get a
  // folder found by resolve() plus the new name.
  fs::path path;
  std::string data;  // the game path, as printed
  std::vector<std::string> lines;
  // Holds CRLF for files built in memory, because only read() changes it.
  std::string eol = "\r\n";

  // Returns false only when the file cannot be opened, which lets stages() skip absent files while
  // open() ends the program. It appends to lines, so call it on a fresh object.
  bool read() {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // One CRLF anywhere makes the whole file CRLF when it is written back. An empty file counts as
    // CRLF too.
    eol = text.find("\r\n") != std::string::npos || text.empty() ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // The '\r' has to go here because write() adds the full eol again; left in place, every CRLF
      // line would gain a second '\r'.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
    return true;
  }
  // Replaces the whole file and ends every line with eol, so a last line that had no line end gets
  // one.
  bool write() const {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << eol;
    return static_cast<bool>(out);
  }
};

// Changes ASCII letters only; other bytes pass through as they are, whatever the locale.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The keyword of a line that holds a statement ("#setbase:1,2;" gives "setbase"), else "".
std::string keywordOf(const std::string& line) {
  // Only blanks may stand before the '#', so a statement commented out with "//" gives "" and is
  // neither counted nor changed by the callers.
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  const std::size_t colon = line.find(':', i);
  if (colon == std::string::npos) return "";
  std::string k = line.substr(i + 1, colon - i - 1);
  // Spaces inside the keyword are dropped, so "# setbase :1;" also gives "setbase". Since the
  // result is lower case, callers must compare it with lower-case names.
  k.erase(std::remove(k.begin(), k.end(), ' '), k.end());
  return lower(k);
}
// The text after the ':' up to ';'.
std::string argumentOf(const std::string& line) {
  // Expects a line for which keywordOf() found a keyword, which guarantees the ':'. Without a ';'
  // the argument runs to the end of the line; spaces are kept.
  const std::size_t colon = line.find(':');
  const std::size_t end = line.find(';', colon);
  return line.substr(colon + 1, (end == std::string::npos ? line.size() : end) - colon - 1);
}
// Splits the argument at commas: "#setbase:4,7,2;" gives 4, 7, 2. Text that is not a number
// becomes 0, and an empty argument gives an empty list.
std::vector<long> integersOf(const std::string& line) {
  std::vector<long> v;
  std::stringstream ss(argumentOf(line));
  for (std::string item; std::getline(ss, item, ',');) v.push_back(std::strtol(item.c_str(), nullptr, 10));
  return v;
}

// A file the game names, as a path below DIR (separators and case as the folder has them).
fs::path resolve(const fs::path& dir, std::string data) {
  // Game paths use '\\' between their parts; splitting at '/' below needs one kind of separator.
  std::replace(data.begin(), data.end(), '\\', '/');
  fs::path p = dir;
  std::stringstream ss(data);
  for (std::string part; std::getline(ss, part, '/');) {
    // An exact match wins; the folder is searched without regard to case only if there is none. A
    // part found neither way keeps the spelling given, so the result can also name a file that is
    // still to be created.
    fs::path next = p / part;
    if (!fs::exists(next) && fs::is_directory(p))
      for (const auto& e : fs::directory_iterator(p))
        if (lower(e.path().filename().string()) == lower(part)) next = e.path();
    p = next;
  }
  return p;
}

// Exits with status 1, the code for a failed operation; main() returns 2 for wrong usage. Being
// noreturn, it lets callers go on without an else branch.
[[noreturn]] void fail(const std::string& message) {
  std::cerr << "pendulum-new: " << message << "\n";
  std::exit(1);
}

// For files that must exist: the caller gets a loaded file or the program ends.
TextFile open(const fs::path& dir, const std::string& data) {
  TextFile f;
  f.path = resolve(dir, data);
  f.data = data;
  if (!f.read()) fail("cannot read " + data);
  return f;
}

// Appends an entry to a table sized by `countKeyword`: the new number is the number of entries
// already written, and the count becomes one more. Returns the new number.
long appendEntry(TextFile& f, const std::string& countKeyword, const std::string& entryKeyword, const std::string& value) {
  // Numbers start at 0, so the count of entries is the next free number. With 12 "setimage" lines
  // the new entry is number 12 and the count line becomes 13, whatever it declared before.
  long entries = 0;
  std::size_t countLine = std::string::npos;
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const std::string k = keywordOf(f.lines[i]);
    if (k == countKeyword) countLine = i;
    if (k == entryKeyword) ++entries;
  }
  if (countLine == std::string::npos) fail(f.data + " has no " + countKeyword);
  // The whole line is rebuilt, including anything that followed the ';'. The change stays in
  // memory until the caller calls write().
  f.lines[countLine] = "#" + countKeyword + ":" + std::to_string(entries + 1) + ";";
  f.lines.push_back("#" + entryKeyword + ":" + value + ";");
  return entries;
}

void say(const std::string& file, const std::string& what) { std::cout << file << ": " << what << "\n"; }

// The object files and image lists of every stage setting file, to find where an enemy belongs.
struct Stage {
  std::string setting, enemies, imageList;
};
// Reads settings 1 to 20 in rising order and leaves out the absent ones, so an index in the result
// is not a stage number, and front() is the lowest stage present.
std::vector<Stage> stages(const fs::path& dir) {
  std::vector<Stage> out;
  for (int n = 1; n <= 20; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "DataA\\%02d_StageSetting.txt", n);
    TextFile f;
    f.path = resolve(dir, name);
    if (!f.read()) continue;
    Stage s{name, "", ""};
    for (const std::string& l : f.lines) {
      // If a setting repeats a statement, the last one counts.
      if (keywordOf(l) == "setobjm_ec") s.enemies = argumentOf(l);
      if (keywordOf(l) == "setimageload") s.imageList = argumentOf(l);
    }
    out.push_back(s);
  }
  return out;
}

// Works along a chain of numbers: the image number goes into the sprite file and the image lists,
// and the sprite and motion numbers go into the type's setbase line. Each table entry must
// therefore be added before the text that refers to it is built.
int newEnemy(const fs::path& dir, const std::string& name, std::optional<std::string> objects) {
  const std::vector<Stage> all = stages(dir);
  // Without --objects the type goes into the object file of the lowest-numbered stage found.
  if (!objects) {
    if (all.empty() || all.front().enemies.empty()) fail("no stage names an EC object file: give --objects FILE");
    objects = all.front().enemies;
  }

  // The picture: a placeholder of two 32 x 32 frames side by side, to be drawn over.
  const std::string pictureData = "Image\\" + name + ".eri";
  {
    pendulum::media::Picture p = pendulum::media::Picture::make(64, 32, pendulum::media::PixelLayout::Bgr32);
    for (std::uint32_t y = 0; y < 32; ++y)
      for (std::uint32_t x = 0; x < 64; ++x) {
        // Columns 0, 31, 32 and 63 and rows 0 and 31 form the border, so each 32 x 32 frame has
        // its own outline.
        const bool edge = x % 32 == 0 || x % 32 == 31 || y == 0 || y == 31;
        std::uint8_t* px = &p.pixels[(y * 64 + x) * 4];
        px[0] = edge ? 255 : 40;
        // The second colour byte is 80 in the left frame and 160 in the right one, so the change
        // of frame is visible when the sprite plays.
        px[1] = edge ? 255 : static_cast<std::uint8_t>(x < 32 ? 80 : 160);
        px[2] = edge ? 255 : 200;
      }
    const auto bytes = pendulum::media::encodeEri(p);
    // Only the folder is looked up without regard to case; the file itself takes the name exactly
    // as given.
    std::ofstream out(resolve(dir, "Image") / (name + ".eri"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + pictureData);
  }
  TextFile images = open(dir, "Image\\DefineImage.txt");
  const long image = appendEntry(images, "setimagemax", "setimage", pictureData);
  if (!images.write()) fail("cannot write " + images.data);
  say(pictureData, "a placeholder picture, 64 x 32: two 32 x 32 frames (replace it with pendulum-eri encode)");
  say(images.data, "image " + std::to_string(image) + " = " + pictureData + " (setimagemax raised to " +
                       std::to_string(image + 1) + ")");

  const std::string spriteData = "Sprite\\" + name + ".txt";
  {
    TextFile s;
    s.path = resolve(dir, "Sprite") / (name + ".txt");
    // The rectangle and channel lines must agree with the picture made above: two frames of 32 x
    // 32, with 16,16 as the middle of a frame. A picture with another layout needs other numbers
    // here.
    s.lines = {"// " + name + ": two 32 x 32 frames of image " + std::to_string(image) + ", pivot at their centre",
               "#setplaneid:" + std::to_string(image) + ";", "#setrectnum:2;", "#getrect:2,32,32,0,0,16,16;",
               "#setchnlnum:1;", "#setchannel:2,8,0,1;"};
    if (!s.write()) fail("cannot write " + spriteData);
  }
  TextFile sprites = open(dir, "Sprite\\DefineSprite.txt");
  const long sprite = appendEntry(sprites, "setspritemax", "setsprite", spriteData);
  if (!sprites.write()) fail("cannot write " + sprites.data);
  say(spriteData, "sprite file: channel 0 shows frames 0 and 1, 8 ticks each");
  say(sprites.data, "sprite " + std::to_string(sprite) + " = " + spriteData);

  const std::string motionData = "Motion\\m_" + name + ".txt";
  {
    TextFile m;
    m.path = resolve(dir, "Motion") / ("m_" + name + ".txt");
    // Register 0 is loaded with 62 after flag 0 and loses 1 per pass after flag 1, which gives the
    // 62 ticks reported below. The final jump to flag 0 loads it again for the next shot. Change
    // the 62 in both places together.
    m.lines = {"#setcellmaxauto:0;",
               "// " + name + ": sinks slowly and fires an enemy bullet (EB type 0) at the player every second",
               "#flagconstructor:0;", "#setvelocity:128,128;", "#flag:0;", "#setregister:0,62;", "#flag:1;",
               "#stop:0;", "#addregister:0,-1;", "#jumpcheckregup:0,0,1;", "#aimchara:0;", "#createeb:16,0,0,768,0;",
               "#setvelocity:128,128;", "#jumptoflag:0;"};
    if (!m.write()) fail("cannot write " + motionData);
  }
  TextFile motions = open(dir, "Motion\\DefineMotion.txt");
  const long motion = appendEntry(motions, "setmotionmax", "setmotion", motionData);
  if (!motions.write()) fail("cannot write " + motions.data);
  say(motionData, "motion script: sinks, aims and fires every 62 ticks");
  say(motions.data, "motion " + std::to_string(motion) + " = " + motionData);

  // The type: after the highest type defined and the declared count, whichever is higher.
  TextFile enemies = open(dir, *objects);
  // Starting highest at -1 makes the first type 0 when the file defines none and declares a count
  // of 0.
  long count = 0, highest = -1;
  std::size_t countLine = std::string::npos;
  std::string reactions;  // settype of the first type that has one, to copy its reaction words
  for (std::size_t i = 0; i < enemies.lines.size(); ++i) {
    const std::string k = keywordOf(enemies.lines[i]);
    if (k == "setpatternmax") {
      // The index stays valid for the rewrite below because lines are only added at the end after
      // this loop.
      countLine = i;
      count = integersOf(enemies.lines[i]).at(0);
    } else if (k == "setbase" || k == "setparam" || k == "settype" || k == "setshape" || k == "setetc") {
      highest = std::max(highest, integersOf(enemies.lines[i]).at(0));
      if (k == "settype" && reactions.empty()) {
        const std::string args = argumentOf(enemies.lines[i]);
        // The type number is cut off but the comma is kept: "3,2,5" leaves ",2,5", ready to follow
        // the new number.
        reactions = args.substr(args.find(','));
      }
    }
  }
  if (countLine == std::string::npos) fail(*objects + " has no setpatternmax");
  // Type numbers are written in the statements and may have gaps, so counting lines as
  // appendEntry() does would not work. With a count of 10 and a highest type of 12 the new type is
  // 13 and the count becomes 14; with a count of 20 it is type 20 and the count 21.
  const long type = std::max(count, highest + 1);
  const std::string t = std::to_string(type);
  enemies.lines[countLine] = "#setpatternmax:" + std::to_string(type + 1) + ";";
  enemies.lines.push_back("// " + name);
  enemies.lines.push_back("#setbase:" + t + "," + std::to_string(motion) + "," + std::to_string(sprite) +
                          ",40,0,0,0,0,0,0,0,0,1;");
  enemies.lines.push_back("#setparam:" + t + ",0,200,200,300,0,20,0,0,300,0,-1,0,0,60;");
  // When no settype line exists to copy from, the single word 2 is used.
  enemies.lines.push_back("#settype:" + t + (reactions.empty() ? ",2" : reactions) + ";");
  enemies.lines.push_back("#setshape:" + t + ",1,0,1,0,-14,14,-14,14;");
  enemies.lines.push_back("#setetc:" + t + ",300,-1,-1,-1,0,0;");
  if (!enemies.write()) fail("cannot write " + enemies.data);
  say(enemies.data, "EC type " + t + ": motion " + std::to_string(motion) + ", sprite " + std::to_string(sprite) +
                        ", activity class 1, reaction words copied from the first settype (setpatternmax raised to " +
                        std::to_string(type + 1) + ")");

  // The picture must be in the image list of every stage that can create the type.
  std::vector<std::string> lists;
  // Stages may share one image list, so each list is gathered once, in lower case, to count
  // different spellings as the same file.
  for (const Stage& s : all)
    if (lower(s.enemies) == lower(*objects) && !s.imageList.empty() &&
        std::find(lists.begin(), lists.end(), lower(s.imageList)) == lists.end())
      lists.push_back(lower(s.imageList));
  for (const Stage& s : all) {
    if (lower(s.enemies) != lower(*objects) || s.imageList.empty()) continue;
    auto it = std::find(lists.begin(), lists.end(), lower(s.imageList));
    if (it == lists.end()) continue;
    // Removing the name marks the list as done: a later stage with the same list finds nothing and
    // skips it, so the image is added once per list.
    lists.erase(it);
    TextFile list = open(dir, s.imageList);
    list.lines.push_back("#loadimage:" + std::to_string(image) + ";");
    if (!list.write()) fail("cannot write " + list.data);
    say(list.data, "loads image " + std::to_string(image));
  }
  std::cout << "Put " << (1 << 0) << ":" << t << " into a map cell (kind 1, an enemy; type " << t
            << ") to place it.\n";
  return 0;
}

// Inserts a stage into the chain of scenes. The copy keeps the setnextscene of its source, and the
// source is then pointed at the copy: if stage 2 led to scene 0, adding stage 3 gives 2, then
// 1103, then 0.
int newStage(const fs::path& dir, int number) {
  if (number < 1 || number > 20) fail("stage numbers are 1 to 20 (scenes 1101-1110, 2101-2110)");
  // Stages 1 to 10 give 1101 to 1110, and 11 to 20 give 2101 to 2110; stage 12 is scene 2102.
  const auto scene = [](int n) { return n <= 10 ? 1100 + n : 2100 + (n - 10); };
  const auto settingName = [](int n) {
    char name[40];
    std::snprintf(name, sizeof name, "DataA\\%02d_StageSetting.txt", n);
    return std::string(name);
  };
  // Checked before the first write, so an existing stage is left as it is.
  if (fs::exists(resolve(dir, settingName(number)))) fail(settingName(number) + " exists already: nothing changed");
  // Takes the nearest lower stage that exists: for 5, with 4 absent, it is 3. Zero means none was
  // found, which is always so for stage 1.
  int from = 0;
  for (int n = number - 1; n >= 1 && !from; --n)
    if (fs::exists(resolve(dir, settingName(n)))) from = n;
  if (!from) fail("no stage before " + std::to_string(number) + " to start from");
  TextFile previous = open(dir, settingName(from));
  // Two copies are needed: stage becomes the new file, while previous keeps the old text and later
  // gets only its setnextscene changed.
  TextFile stage = previous;
  // substr(6) drops the "DataA\\" prefix, since the folder part has already been resolved.
  stage.path = resolve(dir, "DataA") / (settingName(number).substr(6));
  stage.data = settingName(number);

  char tag[8];
  std::snprintf(tag, sizeof tag, "%d", number);
  const std::string mapData = std::string("DataA\\stage") + tag + ".map";
  const std::string imageData = std::string("DataA\\Stage") + tag + "_ImageLoad.txt";
  const std::string soundData = std::string("DataA\\Stage") + tag + "_SoundLoad.txt";
  // Used only in the printed messages; the "0" shows when the source has no setnextscene.
  std::string next = "0";
  for (std::string& l : stage.lines) {
    const std::string k = keywordOf(l);
    // The line is rewritten last because both the copy and the message still read the source name
    // from it. Giving the new stage its own files means that editing them leaves the source stage
    // unchanged.
    auto copy = [&](const std::string& to) {
      fs::copy_file(resolve(dir, argumentOf(l)), resolve(dir, "DataA") / to.substr(6), fs::copy_options::overwrite_existing);
      say(to, "copied from " + argumentOf(l));
      l = "#" + k + ":" + to + ";";
    };
    if (k == "setmapdata") copy(mapData);
    if (k == "setimageload") copy(imageData);
    if (k == "setsoundload") copy(soundData);
    if (k == "seteventbefore" || k == "seteventafter") l = "#" + k + ":FFFFFFFFh;  // none (-1)";
    if (k == "setstagetitleid") l = "#setstagetitleid:FFFFFFFFh;  // no title banner (-1)";
    if (k == "setnextscene") next = argumentOf(l);
  }
  // Added after the loop, since inserting moves the lines that the loop refers to.
  stage.lines.insert(stage.lines.begin(), "// Stage " + std::string(tag) + " (scene " + std::to_string(scene(number)) +
                                              "), made by pendulum-new from " + settingName(from));
  if (!stage.write()) fail("cannot write " + stage.data);
  say(stage.data, "scene " + std::to_string(scene(number)) + ": a copy of " + settingName(from) +
                      " with its own map and lists, no events and no title; after it scene " + next);
  // The source is relinked only after the new setting has been written, so it never leads to a
  // scene whose setting could not be saved.
  for (std::string& l : previous.lines)
    if (keywordOf(l) == "setnextscene") l = "#setnextscene:" + std::to_string(scene(number)) + ";";
  if (!previous.write()) fail("cannot write " + previous.data);
  say(previous.data, "setnextscene:" + std::to_string(scene(number)) + " (was " + next + ")");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage
              << "\nAdds to the game folder DIR, with the next free numbers and without renumbering\n"
                 "anything: an enemy (a placeholder picture, its sprite, a motion script and an EC\n"
                 "type, loaded by the stages' image list), or stage NUMBER (a copy of the stage\n"
                 "before it with its own map and lists). Prints every file it changed.\n";
    return 0;
  }
  std::optional<std::string> objects;
  // The option and its value are taken out wherever they stand, which leaves the positional
  // arguments at fixed places. A trailing --objects without a value is not removed.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--objects") {
      objects = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  if (args.size() != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path dir = args[0];
  if (!fs::is_directory(dir)) fail(args[0] + " is not a folder");
  if (args[1] == "enemy") {
    const std::string& name = args[2];
    // The name becomes part of file names and table statements, so separators, dots, commas and
    // semicolons must stay out.
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
                            std::string::npos)
      fail("an enemy name is letters, digits and _");
    return newEnemy(dir, name, objects);
  }
  // Text that is not a number becomes 0 here, which newStage() rejects by its range check.
  if (args[1] == "stage") return newStage(dir, std::atoi(args[2].c_str()));
  std::cerr << kUsage;
  return 2;
}
