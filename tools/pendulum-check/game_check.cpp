/*
 * Checks a game folder by running the engine's own loaders over it and then examining what they
 * read. While they run, a Collector stands in for the message boxes and records each file's
 * statements. Afterwards a table of rules per file kind, together with separate passes for media,
 * sprites, motions, object types, stages and event scripts, turns those statements into findings.
 * The engine's messages are merged in last, so that each can join a finding already made for the
 * same statement. The result is sorted by file and line and can be written as text or JSON.
 */
#include "pendulum-check/game_check.h"
#include "pendulum-check/layout_check.h"

#include "pendulum-check/check_data.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <tuple>

#include "event/event_scene.h"
#include "event/scene_file_scene.h"
#include "media/mio.h"
#include "platform/dialog.h"
#include "platform/game_folder.h"
#include "platform/text.h"
#include "resource/image_table.h"
#include "resource/sound/sound_table.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "scene/catalogue.h"
#include "script/command_file_reader.h"
#include "script/tokens.h"
#include "sprite/sprite_table.h"
#include "stage/boss_setting.h"
#include "stage/map_data.h"
#include "stage/stage_setting.h"
#include "world/motion_table.h"
#include "world/object_files.h"
#include "world/object_manager.h"

namespace pendulum::check {
namespace {

// ---- What the engine's readers did ----

struct SeenDialog {
  Dialog dialog;
  std::string path;  // CP932: where it is attributed (reader origin, else the last statement read)
  std::uint32_t line = 0;
};

// Takes the place of the message boxes and watches every reader while the engine's loaders run.
class Collector : public DialogSink, public script::StatementObserver {
 public:
  void show(const Dialog& d) override {
    SeenDialog s{d, d.sourcePath, d.sourceLine};
    if (s.path.empty() && !context.empty() && d.text.starts_with(text::cp932ToUtf8(context))) {
      // About the file being read itself (it cannot be opened, say): the whole file.
      s.path = context;
      s.line = 0;
    } else if (s.path.empty()) {
      s.path = lastPath_.empty() ? context : lastPath_;
      s.line = lastPath_.empty() ? 0 : lastLine_;
    }
    dialogs.push_back(std::move(s));
  }
  void onOpen(std::string_view path, bool opened) override {
    const std::string p(path);
    // False on the first open and true on later ones. Without it a file read for two scenes would
    // have its statements listed twice, and the count checks would see twice the entries.
    duplicate_[p] = opens_[p]++ > 0;
    if (opened) readFiles.insert(p);
  }
  void onStatement(std::string_view path, const script::Statement& st) override {
    const std::string p(path);
    // Updated before the duplicate test, so that messages raised during a second reading still
    // find their line.
    lastPath_ = p;
    lastLine_ = st.line;
    if (duplicate_[p]) return;
    Seen s;
    s.line = st.line;
    s.counter = st.counter;
    s.keyword = st.keyword;
    s.command = st.kind == script::Statement::Kind::Command;
    s.kind = st.kind;
    s.ints = st.ints;
    s.text = st.text;
    files[p].push_back(std::move(s));
  }

  std::string context;  // the file being checked, for messages no statement explains
  std::map<std::string, std::vector<Seen>> files;
  std::set<std::string> readFiles;
  std::vector<SeenDialog> dialogs;

 private:
  std::map<std::string, int> opens_;
  std::map<std::string, bool> duplicate_;
  std::string lastPath_;
  std::uint32_t lastLine_ = 0;
};

// ---- The rules, one table entry per file kind ----



enum class Table { Image, Sound, Sprite, Motion, Scene };

// An entry statement that takes the next place of a table sized by a count statement; `weight`
// is the argument that says how many places one statement takes (-1: one).
struct CountedEntry {
  std::string_view count, entry;
  int weight = -1;
};
// A string argument naming a file of the given kind; `mustExist` false for files the game writes.
struct NamedFile {
  std::string_view keyword;
  Kind kind;
  bool mustExist = true;
};
// An integer argument that is a number of a table; `none` values name nothing on purpose.
struct NumberRef {
  std::string_view keyword;
  int arg;
  Table table;
  std::array<std::int32_t, 2> none{-1, -1};
};
// The checks for one kind of file, driven by keyword. The string views point at literals, so
// entries can be copied freely.
struct FileKindRules {
  Kind kind;
  std::vector<CountedEntry> counts;
  std::vector<NamedFile> files;
  std::vector<NumberRef> numbers;
};

// The object file of each category, as stage and event setting files name them.
std::vector<NamedFile> objectFiles() {
  return {{"setobjm_sc", Kind::ObjectFile}, {"setobjm_sb", Kind::ObjectFile}, {"setobjm_ec", Kind::ObjectFile},
          {"setobjm_eb", Kind::ObjectFile}, {"setobjm_ea", Kind::ObjectFile}, {"setobjm_mo", Kind::ObjectFile},
          {"setobjm_it", Kind::ObjectFile}, {"setobjm_ef", Kind::ObjectFile}};
}
// What the three kinds of stage setting file share: the lists, the object files and the numbers.
std::vector<NamedFile> stageFiles(bool map) {
  std::vector<NamedFile> f = objectFiles();
  f.push_back({"setimageload", Kind::ImageList});
  f.push_back({"setsoundload", Kind::SoundList});
  if (map) f.push_back({"setmapdata", Kind::Map});
  return f;
}
// For setbgimageid both -1 and 99999999 pass as naming no image; the other keywords here keep the
// default, where only -1 does.
std::vector<NumberRef> stageNumbers() {
  return {{"setbgimageid", 0, Table::Image, {-1, 99999999}}, {"setbgmusicid", 0, Table::Sound},
          {"setmcspriteid", 0, Table::Sprite},               {"setnextscene", 0, Table::Scene},
          {"seteventbefore", 0, Table::Scene},               {"seteventafter", 0, Table::Scene}};
}
// Lets the rule table below join shared lists with a kind's own entries; `a` is a copy, so the
// shared list is not changed.
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Built on the first call and kept for the whole run, so the pointers rulesFor returns stay valid.
// In an entry such as {"changemotreglow", 2, Table::Motion} the number is the index of the
// argument to check. The weight 0 of getrect says that its first argument is the number of
// rectangles it takes: getrect with 4 uses four places of setrectnum.
const std::vector<FileKindRules>& rules() {
  static const std::vector<FileKindRules> r = {
      {Kind::ImageDefs, {{"setimagemax", "setimage"}}, {{"setimage", Kind::Picture}}, {}},
      {Kind::ImageList, {}, {}, {{"loadimage", 0, Table::Image}}},
      {Kind::SoundDefs, {{"setsoundmax", "setsound"}}, {{"setsound", Kind::Sound}}, {}},
      {Kind::SoundList, {}, {}, {{"loadsound", 0, Table::Sound}}},
      {Kind::SpriteDefs, {{"setspritemax", "setsprite"}}, {{"setsprite", Kind::SpriteFile}}, {}},
      {Kind::SpriteFile, {{"setrectnum", "getrect", 0}, {"setchnlnum", "setchannel"}}, {}, {{"setplaneid", 0, Table::Image}}},
      {Kind::MotionDefs, {{"setmotionmax", "setmotion"}}, {{"setmotion", Kind::MotionScript}}, {}},
      {Kind::MotionScript,
       {},
       {},
       {{"changemotion", 0, Table::Motion}, {"changemotreglow", 2, Table::Motion}, {"changemotregup", 2, Table::Motion},
        {"changemotregequal", 2, Table::Motion}}},
      {Kind::SubWeapon, {}, {}, {{"rewritestartscene", 0, Table::Scene}}},
      {Kind::StageSetting,
       {},
       stageFiles(true) + std::vector<NamedFile>{{"loadreplay", Kind::Replay}, {"savereplay", Kind::Replay, false}},
       stageNumbers()},
      // Boss stages: a stage's commands without the replays, and addboss (type, name picture, place).
      {Kind::BossSetting,
       {},
       stageFiles(true),
       stageNumbers() + std::vector<NumberRef>{{"addboss", 1, Table::Image}}},
      // The fall test: no map, no map chips, no events.
      {Kind::FallTest,
       {},
       stageFiles(false),
       {{"setbgimageid", 0, Table::Image, {-1, 99999999}}, {"setbgmusicid", 0, Table::Sound},
        {"setnextscene", 0, Table::Scene}, {"addboss", 1, Table::Image}}},
      // Event scenes' and the lecture's settings: an object file per category.
      {Kind::EventSetting, {}, objectFiles(), {}},
      // Scene files: the event scene opened over the picture (0: none) and the scene after it.
      {Kind::SceneFile, {}, {}, {{"seteventscene", 0, Table::Scene, {-1, 0}}, {"setnextscene", 0, Table::Scene}}},
      {Kind::ObjectFile, {}, {}, {{"setbase", 1, Table::Motion}, {"setbase", 2, Table::Sprite}}},
  };
  return r;
}

// Null for kinds without an entry, such as maps, replays, pictures and sounds; callers skip those
// files.
const FileKindRules* rulesFor(Kind k) {
  for (const auto& r : rules())
    if (r.kind == k) return &r;
  return nullptr;
}

// Type statements of object files: their first value is a type number.
constexpr std::array<std::string_view, 5> kTypeStatements{"setbase", "setparam", "settype", "setshape", "setetc"};

// Label operands of motion scripts: keyword and argument.
constexpr std::array<std::pair<std::string_view, int>, 4> kLabelOperands{
    {{"jumptoflag", 0}, {"jumpcheckreglow", 2}, {"jumpcheckregup", 2}, {"jumpcheckregequal", 2}}};

// Paths and string arguments are kept in CP932 as the game uses them; findings are UTF-8, so such
// text passes through here on its way into a message.
std::string utf8(std::string_view cp932) { return text::cp932ToUtf8(cp932); }



const char* tableName(Table t) {
  switch (t) {
    case Table::Image: return "image";
    case Table::Sound: return "sound";
    case Table::Sprite: return "sprite";
    case Table::Motion: return "motion";
    case Table::Scene: return "scene";
  }
  return "";
}

// ---- The check ----

class Checker {
 public:
  explicit Checker(const std::filesystem::path& dir) : folder_(dir) {}

  // The order of the passes matters. checkFiles completes the file kinds and records where each
  // file is named, which the later passes look up; checkMedia stores the picture sizes that
  // checkSprites compares frames with; addEngineDialogs comes after the other passes because it
  // attaches engine messages to their findings. The findings are moved out at the end, so a
  // Checker serves for one run.
  std::vector<Finding> run() {
    DialogSink& previousSink = dialogs();
    // The loaders work on a global game folder and a global message sink. Both are replaced here
    // and put back: the sink as soon as loading is over, the folder after the last check.
    GameFolder* previousFolder = setGameFolder(&folder_);
    setDialogSink(&collector_);
    {
      // The inner scope ends the observation with the loading, so nothing read by the later checks
      // is added to the collected statements.
      script::StatementObserverScope observe(collector_);
      loadEverything();
    }
    setDialogSink(&previousSink);
    checkFiles();
    checkMedia();
    checkSprites();
    checkMotions();
    checkObjectTypes();
    checkStages();
    // Holds references to members of this object and callbacks that capture it, so it must not
    // outlive this call.
    const CheckData data{folder_, collector_.files, [this](const std::string& p) { return kindOf(p); },
                         scenes_, images_, sprites_, motions_,
                         [this](const std::string& file, std::uint32_t line, std::string_view kind, std::string message) {
                           add(file, line, kind, std::move(message));
                         }};
    checkSilentMistakes(data);
    explainReaderMessages(data);
    addEngineDialogs();
    setGameFolder(previousFolder);
    std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
      return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return std::move(findings_);
  }

 private:
  // The engine's own loaders, in the order the game runs them.
  void loadEverything() {
    at("Image\\DefineImage.txt", Kind::ImageDefs);
    images_.loadDefinitions("Image\\DefineImage.txt");
    at("Sound\\DefineSound.txt", Kind::SoundDefs);
    sounds_.setDecoder([](std::vector<std::uint8_t> bytes, bool) { return decodeMioSound(std::move(bytes), true); });
    sounds_.loadDefinitions("Sound\\DefineSound.txt");
    at("Sprite\\DefineSprite.txt", Kind::SpriteDefs);
    sprites_.loadSpriteDefinitions("Sprite\\DefineSprite.txt");
    at(std::string(kMotionDefinitionPath), Kind::MotionDefs);
    motions_.loadMotionDefinitions();
    at(std::string(resource::kSubWeaponFilePath), Kind::SubWeapon);
    // The table itself is thrown away; reading the file is enough for the collector to get its
    // statements and messages.
    resource::SubWeaponTable subWeapons;
    subWeapons.loadFile();

    const SceneCatalogue catalogue;
    for (const CatalogueEntry& e : catalogue.entries()) {
      switch (e.sceneClass) {
        case SceneClass::Stage:
          // Stages the game does not have are not an error: only the ones present are read.
          if (folder_.isFile(e.files[0])) readStage(e.files[0]);
          break;
        case SceneClass::Title:
        case SceneClass::Pause:
        case SceneClass::Continue:
        case SceneClass::KeyAssign:
        case SceneClass::ExpEnd:
          for (const std::string& f : e.files) readMenuFile(f);
          break;
        case SceneClass::BossStage:
        case SceneClass::FallTest:
          if (folder_.isFile(e.files[0])) readBossStage(e.files[0], e.sceneClass == SceneClass::FallTest);
          break;
        case SceneClass::Event:
        case SceneClass::Lecture:
          readEventScene(e);
          break;
        case SceneClass::SceneFile:
          if (folder_.isFile(e.files[0]) && once(e.files[0])) {
            at(e.files[0], Kind::SceneFile);
            script::CommandFileReader reader(sceneFileKeywords());
            reader.open(e.files[0]);
            // The callback does nothing on purpose: walking the commands is what makes the
            // observer see them.
            reader.forEachCommand([](const script::Statement&) {});
          }
          break;
        default:
          break;
      }
    }
  }

  // Records the kind of a file the checker reads and makes it the context of what follows.
  void at(const std::string& path, Kind kind) {
    // emplace keeps the first kind recorded for a path, so a later mention under another kind does
    // not change which rules apply.
    kinds_.emplace(pathKey(path), kind);
    collector_.context = path;
  }

  // The setting names the further files to read. Object files and lists shared between stages are
  // read at their first mention only, since their readers keep track of what has been done.
  void readStage(const std::string& path) {
    at(path, Kind::StageSetting);
    StageSetting s;
    readStageSetting(path, s);
    // The record is stored before the object files are read; the checks of silent mistakes later
    // go through these records.
    scenes_.push_back(SceneRecord{path, Kind::StageSetting, s, {}});
    for (const std::string& f : s.objectFiles) readObjectFile(f);
    if (!s.imageListFile.empty()) readImageList(s.imageListFile);
    if (!s.soundListFile.empty()) readSoundList(s.soundListFile);
  }

  // A boss stage's or the fall test's setting file, read once though two scene numbers name it.
  void readBossStage(const std::string& path, bool fallTest) {
    if (!once(path)) return;
    at(path, fallTest ? Kind::FallTest : Kind::BossSetting);
    StageSetting s;
    BossSetting bosses;
    if (fallTest)
      readFallTestSetting(path, s, bosses);
    else
      readBossStageSetting(path, s, bosses);
    scenes_.push_back(SceneRecord{path, fallTest ? Kind::FallTest : Kind::BossSetting, s, bosses});
    for (const std::string& f : s.objectFiles) readObjectFile(f);
    if (!s.imageListFile.empty()) readImageList(s.imageListFile);
    if (!s.soundListFile.empty()) readSoundList(s.soundListFile);
  }

  // An event scene or the lecture: its script (files[0]) and its setting (files[1]), an object
  // setting file read as the scene reads it. Only scenes with either file present are read.
  void readEventScene(const CatalogueEntry& e) {
    const std::string& script = e.files[0];
    const std::string& setting = e.files[1];
    if (!folder_.isFile(script) && !folder_.isFile(setting)) return;
    // Reached only when the setting file exists, so this reports a scene that is half there; a
    // scene with neither file has already been left out.
    if (!folder_.isFile(script))
      add(script, 0, kinds::kMissingFile, "missing, but scene " + std::to_string(e.number) + " reads it with '" + utf8(setting) + "'");
    if (!once(setting)) return;
    at(setting, Kind::EventSetting);
    std::array<std::string, kObjectCategoryCount> names;
    script::CommandFileReader reader(objectSettingKeywords());
    reader.open(setting);
    // The keyword table gives each command a code that serves directly as the category index, so
    // the codes must stay below kObjectCategoryCount. A repeated command replaces the earlier
    // name.
    reader.forEachCommand([&](const script::Statement& st) { names[static_cast<std::size_t>(st.code)] = st.text; });
    SceneRecord scene{setting, Kind::EventSetting, {}, {}};
    scene.setting.objectFiles = names;
    scenes_.push_back(std::move(scene));
    for (const std::string& f : names) readObjectFile(f);
    // Has to follow the loop above: the script check looks up how many types the effect file
    // defines, and that count exists only once readObjectFile has run.
    checkEventScript(script, names[static_cast<std::size_t>(categoryIndex(ObjectCategory::EF))]);
  }

  // An event script is not read by the command file reader: the scene splits it into statements
  // with the engine's tokenizer as it runs and looks each keyword up in its table. The same split
  // here, each statement at the line of its first token.
  void checkEventScript(const std::string& path, const std::string& effects) {
    auto bytes = folder_.readFile(path);
    if (!bytes) return;  // reported as missing
    const std::u16string text =
        text::cp932ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    auto types = objectTypes_.find(pathKey(effects));
    // An effect file that was not read counts as having no types, so every objectcreate is then
    // reported.
    const std::int32_t efTypes = types == objectTypes_.end() ? 0 : types->second;
    const std::vector<EventScriptKeyword> keywords = eventScriptKeywords();
    // Stays 0 until setobjectmax is met, so an objectcreate before it is outside the range
    // whatever its slot.
    std::int32_t slots = 0;
    script::TextCursor cursor{text, 0};
    for (;;) {
      std::u16string statement;
      std::size_t start = 0;
      // Gathers tokens up to ';' or the end of the text and joins them without spaces, so a
      // statement spread over several lines, with comments between, becomes one string such as
      // "#setobjectmax:10".
      for (std::u16string_view tok = cursor.readToken(); !tok.empty() && tok != u";"; tok = cursor.readToken()) {
        if (tok == u"//") {
          cursor.skipLine();
          continue;
        }
        // The cursor stands behind the token, so taking off its length gives the offset where the
        // statement begins.
        if (statement.empty()) start = cursor.pos - tok.size();
        statement.append(tok);
      }
      // Nothing gathered means either the end of the text or a lone ';', which is skipped.
      if (statement.empty()) {
        if (cursor.atEnd()) break;
        continue;
      }
      const auto line = static_cast<std::uint32_t>(
          1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), u'\n'));
      script::TextCursor st{statement, 0};
      if (st.readToken() != u"#") continue;  // the scene skips it
      std::u16string word(st.readToken());
      // Folds ASCII letters only, to match the lower-case keywords of the table.
      for (char16_t& c : word)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      const std::string keyword = text::utf16ToUtf8(word);
      const bool colon = st.readToken() == u":";
      auto known = std::find_if(keywords.begin(), keywords.end(),
                                [&](const EventScriptKeyword& k) { return k.keyword == keyword; });
      // Three causes end here: an unknown keyword, a known one marked as ignored, and a missing
      // colon. The message tests them in that order of importance, and the operands are not looked
      // at.
      if (!colon || known == keywords.end() || known->ignored) {
        add(path, line, kinds::kEventScript,
            "'" + keyword + "'" +
                (known == keywords.end() ? " is not an event script command"
                 : colon                 ? " is not carried out"
                                         : " without ':'") +
                ": the scene shows \"Command = " + keyword + "\" and goes on");
        continue;
      }
      // Operands beyond those the keyword declares stay 0. The table must not declare more than
      // four.
      std::array<std::int32_t, 4> v{};
      // Takes the integers one after another and steps over the comma behind each, so "3, 5" gives
      // v[0] = 3 and v[1] = 5.
      for (int i = 0; i < known->integers; ++i) {
        v[static_cast<std::size_t>(i)] = st.readInteger();
        st.skipWhitespace();
        if (!st.atEnd() && st.peek() == u',') ++st.pos;
      }
      // Wraps the value in a Seen with the number as argument 0, so that scripts go through the
      // same table test and wording as setting files, including -1 for nothing.
      auto number = [&](std::int32_t n, Table t) {
        Seen seen;
        seen.line = line;
        seen.keyword = keyword;
        seen.ints[0] = n;
        checkNumber(path, seen, NumberRef{keyword, 0, t});
      };
      // Limited to what the scene can hold, so a slot is judged against the real maximum even when
      // the script asks for more.
      if (keyword == "setobjectmax") slots = std::clamp(v[0], 0, EventScene::kMaxSlots);
      if (keyword == "playbgm" || keyword == "playsound") number(v[0], Table::Sound);
      if (keyword == "setnextscene") number(v[0], Table::Scene);
      // The cursor is past the integers here, so what readMessageText gets is the remainder of the
      // statement.
      if (keyword == "message")
        for (const std::string& problem : messageProblems(readMessageText(st))) add(path, line, kinds::kLayout, problem);
      // Operand 0 is the slot and operand 1 the type; they are tested separately, so one statement
      // can give two findings.
      if (keyword == "objectcreate") {
        if (v[1] < 0 || v[1] >= efTypes)
          add(path, line, kinds::kEventScript,
              "objectcreate: type " + std::to_string(v[1]) + ", but the effect file '" + utf8(effects) +
                  "' (setobjm_ef) defines " + std::to_string(efTypes) + " types");
        if (v[0] < 0 || v[0] >= slots)
          add(path, line, kinds::kEventScript,
              "objectcreate: slot " + std::to_string(v[0]) + " outside the " + std::to_string(slots) +
                  " of setobjectmax: the object is created but no command can reach it");
      }
    }
  }

  // The ending of the file name decides how a menu's file is read; names with none of the three
  // endings are passed over.
  void readMenuFile(const std::string& path) {
    if (path.ends_with("_ObjectSetting.txt")) {
      // A menu reads its object file into its EF pool; the other pools stay empty.
      SceneRecord scene{path, Kind::MenuObjects, {}, {}};
      scene.setting.objectFiles[static_cast<std::size_t>(categoryIndex(ObjectCategory::EF))] = path;
      scenes_.push_back(std::move(scene));
      readObjectFile(path);
    }
    if (path.ends_with("_ImageLoad.txt")) readImageList(path);
    if (path.ends_with("_SoundLoad.txt")) readSoundList(path);
  }

  void readObjectFile(const std::string& path) {
    // An entry in objectTypes_ doubles as the mark that the file has been read; an empty path is a
    // category without a file.
    if (path.empty() || objectTypes_.count(pathKey(path))) return;
    at(path, Kind::ObjectFile);
    // A temporary manager: only its type count is kept, while the statements reach the collector
    // through the observer.
    CObjectManager m;
    m.readObjectFile(path);
    objectTypes_[pathKey(path)] = m.typeCount();
  }
  void readImageList(const std::string& path) {
    if (!once(path)) return;
    at(path, Kind::ImageList);
    images_.scheduleList(path);
  }
  void readSoundList(const std::string& path) {
    if (!once(path)) return;
    at(path, Kind::SoundList);
    sounds_.loadListNow(path);
  }
  // True the first time a path is met. The key folds case and separators, so "Stage/A.txt" and
  // "stage\a.txt" count as one file.
  bool once(const std::string& path) { return readLists_.insert(pathKey(path)).second; }

  // ---- Findings ----

  void add(const std::string& fileCp932, std::uint32_t line, std::string_view kind, std::string message) {
    findings_.push_back(Finding{utf8(fileCp932), line, std::move(message), {}, std::string(kind)});
  }

  Kind kindOf(const std::string& path) const {
    auto it = kinds_.find(pathKey(path));
    return it == kinds_.end() ? Kind::None : it->second;
  }

  // Files named by the statements of the files read, with their kinds; counts and numbers.
  void checkFiles() {
    // Kinds of named files first, so that every file read has its rules.
    for (const auto& [path, statements] : collector_.files) {
      const FileKindRules* r = rulesFor(kindOf(path));
      if (!r) continue;
      for (const Seen& s : statements)
        for (const NamedFile& nf : r->files)
          if (s.command && s.keyword == nf.keyword) kinds_.emplace(pathKey(s.text), nf.kind);
    }
    for (const auto& [path, statements] : collector_.files) {
      const Kind kind = kindOf(path);
      const FileKindRules* r = rulesFor(kind);
      if (!r) continue;
      checkCounts(path, statements, *r);
      for (const Seen& s : statements) {
        if (!s.command) continue;
        for (const NamedFile& nf : r->files) {
          if (s.keyword != nf.keyword) continue;
          // If several statements name the same file, the last one in path and statement order is
          // kept, and findings about the file's content point there.
          named_[pathKey(s.text)] = {path, s.line};
          // Files such as the target of savereplay need not exist before the game writes them.
          if (nf.mustExist && !folder_.isFile(s.text))
            add(path, s.line, kinds::kMissingFile, "'" + utf8(s.text) + "' is named here but missing");
        }
        for (const NumberRef& ref : r->numbers)
          if (s.keyword == ref.keyword) checkNumber(path, s, ref);
      }
    }
  }

  // Replays the counting of entries. After "setrectnum 6", a first getrect of 4 brings `used` to
  // 4; a second of 4 would reach 8, so it is reported as fitting only in part.
  void checkCounts(const std::string& path, const std::vector<Seen>& statements, const FileKindRules& r) {
    for (const CountedEntry& c : r.counts) {
      std::optional<std::int32_t> declared;
      std::int64_t used = 0;
      for (const Seen& s : statements) {
        if (!s.command) continue;
        if (s.keyword == c.count) {
          // A repeated count statement starts a new count from zero.
          declared = s.ints[0];
          used = 0;
        } else if (s.keyword == c.entry) {
          // A negative number of places counts as none, and the 64-bit sum cannot overflow on
          // large arguments.
          const std::int64_t places = c.weight < 0 ? 1 : std::max<std::int32_t>(0, s.ints[static_cast<std::size_t>(c.weight)]);
          if (!declared) {
            add(path, s.line, kinds::kCount, std::string(c.entry) + " before any " + std::string(c.count) + ": it stores nothing");
          } else if (used + places > *declared) {
            add(path, s.line, kinds::kCount,
                std::string(c.entry) + " beyond the " + std::to_string(*declared) + " declared by " +
                    std::string(c.count) + ": it stores nothing" + (places > 1 ? " (or only part)" : ""));
          }
          // Refused entries are added too, so after the first one beyond the limit each following
          // entry is reported as well.
          used += places;
        }
      }
    }
  }

  std::int32_t tableSize(Table t) const {
    switch (t) {
      case Table::Image: return images_.count();
      case Table::Sound: return sounds_.count();
      case Table::Sprite: return sprites_.count();
      case Table::Motion: return motions_.count();
      // Scenes have no size: their numbers are looked up in the catalogue, and checkNumber returns
      // before it would ask for one.
      case Table::Scene: return 0;
    }
    return 0;
  }

  void checkNumber(const std::string& path, const Seen& s, const NumberRef& ref) {
    const std::int32_t n = s.ints[static_cast<std::size_t>(ref.arg)];
    // Values that name nothing on purpose leave before the range test, which would otherwise
    // report -1 as negative.
    if (n == ref.none[0] || n == ref.none[1]) return;
    if (ref.table == Table::Scene) {
      if (!catalogue_.find(n))
        add(path, s.line, kinds::kScene, s.keyword + ": scene number " + std::to_string(n) + " is not a scene the game knows");
      return;
    }
    const std::int32_t size = tableSize(ref.table);
    // With 120 images the valid numbers are 0 to 119, so 120 is already reported.
    if (n < 0 || n >= size)
      add(path, s.line, kinds::kNumber,
          s.keyword + ": " + tableName(ref.table) + " number " + std::to_string(n) + " outside the " +
              tableName(ref.table) + " table (0 to " + std::to_string(size - 1) + ")");
  }

  // Every picture and sound of the tables decodes.
  void checkMedia() {
    for (std::int32_t n = 0; n < images_.count(); ++n) {
      const std::string p = images_.path(n);
      // Table places without a path are gaps in the numbering, not mistakes.
      if (p.empty()) continue;
      auto bytes = folder_.readFile(p);
      if (!bytes) continue;  // reported as missing
      auto picture = decodeEriPicture(*bytes);
      auto where = named_.find(pathKey(p));
      if (!picture) {
        // The finding goes to the statement that names the file; without such a statement there is
        // no line to show and nothing is added.
        if (where != named_.end())
          add(where->second.first, where->second.second, kinds::kMedia, "picture '" + utf8(p) + "' does not decode as an ERI picture");
        continue;
      }
      // Stored only for pictures that decode. A missing entry makes checkSprites leave out the
      // frame test for that image.
      pictureSizes_[n] = {static_cast<std::int32_t>(picture->width()), static_cast<std::int32_t>(picture->height())};
    }
    for (std::int32_t n = 0; n < sounds_.count(); ++n) {
      const std::string p = sounds_.path(n);
      if (p.empty()) continue;
      auto bytes = folder_.readFile(p);
      if (!bytes) continue;
      const media::MioFile file = media::MioFile::open(std::move(*bytes));
      // Decoding is tried only if the file opens; otherwise the reason for the failed opening is
      // reported.
      std::string error = file.ok() ? file.decodeAll().error : file.error();
      auto where = named_.find(pathKey(p));
      if (!error.empty() && where != named_.end())
        add(where->second.first, where->second.second, kinds::kMedia, "sound '" + utf8(p) + "' does not decode: " + error);
    }
  }

  // Frames inside their picture; channels naming rectangles that exist.
  void checkSprites() {
    std::vector<SheetRect> sheetRects;
    for (const auto& [path, statements] : collector_.files) {
      if (kindOf(path) != Kind::SpriteFile) continue;
      // These four follow the statements from top to bottom: each setplaneid or setrectnum applies
      // to the lines after it and starts anew with each file.
      std::optional<std::array<std::int32_t, 2>> size;
      std::string pictureName;
      std::int32_t rectangles = 0;
      std::int32_t plane = 0;
      for (const Seen& s : statements) {
        if (!s.command) continue;
        const auto& v = s.ints;
        if (s.keyword == "setplaneid") {
          auto it = pictureSizes_.find(v[0]);
          size = it == pictureSizes_.end() ? std::nullopt : std::optional(it->second);
          pictureName = "image " + std::to_string(v[0]);
          plane = v[0];
        } else if (s.keyword == "setrectnum") {
          rectangles = v[0];
        } else if (s.keyword == "getrect" && size && v[0] > 0) {
          // getrect describes a row of equal frames: number, width, height, left and top. With 4,
          // 32, 48, 10, 0 the frames span x 10 to 42, 42 to 74 and so on, and the row ends at 138
          // with its bottom at 48. No more than 256 frames of a row go into the overlap test.
          for (std::int32_t k = 0; k < std::min(v[0], 256); ++k)
            sheetRects.push_back({path, s.line, plane, v[3] + k * v[1], v[4], v[3] + (k + 1) * v[1], v[4] + v[2]});
          // Computed in 64 bits, so that very large arguments give a large edge rather than a
          // wrapped one that might appear to fit.
          const std::int64_t right = std::int64_t{v[3]} + std::int64_t{v[0]} * v[1];
          const std::int64_t bottom = std::int64_t{v[4]} + v[2];
          if (v[3] < 0 || v[4] < 0 || right > (*size)[0] || bottom > (*size)[1])
            add(path, s.line, kinds::kSprite,
                "getrect: frames reach (" + std::to_string(right) + ", " + std::to_string(bottom) + ") outside " +
                    pictureName + " (" + std::to_string((*size)[0]) + " x " + std::to_string((*size)[1]) + ")");
        } else if (s.keyword == "setchannel") {
          // Frame numbers start at argument 2 of 256, which leaves room for 254; the limit keeps
          // the index below at 255 or less.
          const std::int32_t frames = std::clamp<std::int32_t>(v[0], 0, 254);
          for (std::int32_t i = 0; i < frames; ++i) {
            const std::int32_t r = v[static_cast<std::size_t>(2 + i)];
            if (r < 0 || r >= rectangles) {
              add(path, s.line, kinds::kSprite,
                  "setchannel: frame " + std::to_string(i) + " names rectangle " + std::to_string(r) + " of " +
                      std::to_string(rectangles) + " (setrectnum)");
              // One finding per channel is enough; the frames after the first bad one are not
              // listed.
              break;
            }
          }
        }
      }
    }
    // Runs after the loop, since the list holds the rectangles of all sprite files together.
    for (const RectOverlap& o : rectangleOverlaps(std::move(sheetRects))) add(o.file, o.line, kinds::kLayout, o.message);
  }

  // Labels a script jumps to are defined in it.
  void checkMotions() {
    // Motion numbers of the scripts, in the order the definition file gives them.
    std::map<std::string, std::int32_t> numbers;
    // Motions are numbered from 0 in the order of their setmotion statements, and setmotionmax
    // starts the numbering again. A script named twice keeps its first number, which serves
    // equally well to find its labels.
    std::int32_t next = 0;
    for (const auto& [path, statements] : collector_.files) {
      if (kindOf(path) != Kind::MotionDefs) continue;
      for (const Seen& s : statements) {
        if (s.command && s.keyword == "setmotionmax") next = 0;
        if (s.command && s.keyword == "setmotion") numbers.emplace(pathKey(s.text), next++);
      }
    }
    for (const auto& [path, statements] : collector_.files) {
      if (kindOf(path) != Kind::MotionScript) continue;
      auto number = numbers.find(pathKey(path));
      const Motion* motion = number == numbers.end() ? nullptr : motions_.motion(number->second);
      // A script without a number, or one the table has no motion for, has no label list to
      // compare with.
      if (!motion) continue;
      for (const Seen& s : statements) {
        if (!s.command) continue;
        for (const auto& [keyword, arg] : kLabelOperands) {
          if (s.keyword != keyword) continue;
          const std::int32_t label = s.ints[static_cast<std::size_t>(arg)];
          // A negative result from label() stands for a label the script does not define.
          if (motion->label(label) < 0)
            add(path, s.line, kinds::kLabel, s.keyword + ": label " + std::to_string(label) + " is not defined in this script");
        }
      }
    }
  }

  // Type statements name types of their own file's table.
  void checkObjectTypes() {
    for (const auto& [path, statements] : collector_.files) {
      if (kindOf(path) != Kind::ObjectFile) continue;
      auto types = objectTypes_.find(pathKey(path));
      // A file without a recorded type count is treated as having none, so each of its type
      // statements is reported.
      const std::int32_t count = types == objectTypes_.end() ? 0 : types->second;
      for (const Seen& s : statements) {
        if (!s.command) continue;
        if (std::find(kTypeStatements.begin(), kTypeStatements.end(), s.keyword) == kTypeStatements.end()) continue;
        if (s.ints[0] < 0 || s.ints[0] >= count)
          add(path, s.line, kinds::kTypeRange,
              s.keyword + ": type " + std::to_string(s.ints[0]) + " outside the " + std::to_string(count) +
                  " types of setpatternmax: it stores nothing");
      }
    }
  }

  // Maps against the stage's object files; replays against the replay time; bosses against the
  // enemy object file.
  void checkStages() {
    for (const auto& [path, statements] : collector_.files) {
      const Kind kind = kindOf(path);
      if (kind == Kind::BossSetting || kind == Kind::FallTest) checkBosses(path, statements);
      // The fall test ends here: its rules have no map and no replay to compare.
      if (kind != Kind::StageSetting && kind != Kind::BossSetting) continue;
      std::map<std::string, std::string> last;  // keyword -> string argument
      std::map<std::string, const Seen*> where;
      std::int32_t replayTicks = 0;
      for (const Seen& s : statements) {
        if (!s.command) continue;
        // Later statements overwrite earlier ones, so the map and replay checks use the last value
        // given in the file.
        last[s.keyword] = s.text;
        where[s.keyword] = &s;
        if (s.keyword == "setreplaytime") replayTicks = s.ints[0];
      }
      // `mapPath` refers into the same map that checkMap may add keywords to; this works because
      // inserting into a std::map does not move its existing elements.
      if (where.count("setmapdata")) checkMap(last["setmapdata"], last);
      if (where.count("loadreplay")) {
        const Seen& s = *where["loadreplay"];
        if (auto bytes = folder_.readFile(s.text)) {
          // Eight bytes for each tick: 600 ticks ask for exactly 4800 bytes. A negative time
          // counts as 0, and the size must match in both directions.
          const std::size_t want = static_cast<std::size_t>(std::max(replayTicks, 0)) * 8;
          if (bytes->size() != want)
            add(path, s.line, kinds::kReplay,
                "loadreplay: '" + utf8(s.text) + "' holds " + std::to_string(bytes->size()) + " bytes, but setreplaytime:" +
                    std::to_string(replayTicks) + " asks for " + std::to_string(want) + " (8 per tick)");
        }
      }
    }
  }

  void checkBosses(const std::string& path, const std::vector<Seen>& statements) {
    std::string enemies;
    // Found before the bosses are looked at, so setobjm_ec may stand below the addboss lines that
    // depend on it.
    for (const Seen& s : statements)
      if (s.command && s.keyword == "setobjm_ec") enemies = s.text;
    auto types = objectTypes_.find(pathKey(enemies));
    const std::int32_t count = types == objectTypes_.end() ? 0 : types->second;
    std::int32_t bosses = 0;
    for (const Seen& s : statements) {
      if (!s.command || s.keyword != "addboss") continue;
      // Every addboss counts, including those with a bad type. One past the limit is reported for
      // that alone, as its type no longer matters.
      if (++bosses > BossSetting::kMaxBosses) {
        add(path, s.line, kinds::kBoss, "addboss: more than " + std::to_string(BossSetting::kMaxBosses) + " bosses; this one is ignored");
        continue;
      }
      if (s.ints[0] < 0 || s.ints[0] >= count)
        add(path, s.line, kinds::kTypeRange,
            "addboss: type " + std::to_string(s.ints[0]) + ", but the enemy file '" + utf8(enemies) + "' (setobjm_ec) defines " +
                std::to_string(count) + " types");
    }
  }

  void checkMap(const std::string& mapPath, std::map<std::string, std::string>& setting) {
    // The key joins the map with its three object files, so stages sharing all four are checked
    // once, while the same map with another enemy file is checked again. Looking up an absent
    // keyword adds an empty string, which is why `setting` is not const.
    if (!checkedMaps_.insert(pathKey(mapPath) + "|" + setting["setobjm_mo"] + "|" + setting["setobjm_ec"] + "|" +
                             setting["setobjm_it"])
             .second)
      return;
    auto bytes = folder_.readFile(mapPath);
    if (!bytes) return;  // reported as missing
    const auto map = parseMapFile(*bytes);
    if (!map) {
      add(mapPath, 0, kinds::kMedia, "shorter than the 4 bytes of its line count");
      return;
    }
    // Each line takes 40 bytes, ten cells of four, after the 4-byte line count: 100 lines make
    // 4004 bytes. A mismatch is reported and the cells that were parsed are still checked.
    if (!map->sizeMatches)
      add(mapPath, 0, kinds::kMedia,
          "holds " + std::to_string(bytes->size()) + " bytes; " + std::to_string(map->lines) + " lines take " +
              std::to_string(std::uint64_t{map->lines} * 40 + 4));
    auto types = [&](const char* keyword) {
      auto it = objectTypes_.find(pathKey(setting[keyword]));
      return std::pair<std::string, std::int32_t>{setting[keyword], it == objectTypes_.end() ? 0 : it->second};
    };
    for (std::size_t i = 0; i < map->cells.size(); ++i) {
      const std::int32_t cell = map->cells[i];
      if (cell == 0) continue;
      const std::int32_t kind = mapCellKind(cell), type = mapCellType(cell);
      // Chips are looked up in the setobjm_mo file, both enemy kinds in setobjm_ec and items in
      // setobjm_it. Other kinds have no object file here and are passed over.
      const char* keyword = kind == kMapKindChip                                       ? "setobjm_mo"
                            : kind == kMapKindEnemy || kind == kMapKindActiveEnemy ? "setobjm_ec"
                            : kind == kMapKindItem                                   ? "setobjm_it"
                                                                                     : nullptr;
      if (!keyword) continue;
      const auto [file, count] = types(keyword);
      if (type >= count) {
        // The cell index divided by 10 is the map line, which mapTextLine turns into the line
        // number shown for the finding.
        add(mapPath, mapTextLine(static_cast<std::uint32_t>(i / 10)), kinds::kTypeRange,
            mapCellPlace(i) + ": " + std::to_string(kind) + ":" + std::to_string(type) + " names type " +
                std::to_string(type) + ", but '" + utf8(file) + "' defines " + std::to_string(count) + " types");
      }
    }
  }

  // Every message box the engine showed, at the statement behind it.
  void addEngineDialogs() {
    // Holds file, line and text joined by line feeds, so two different messages at one statement
    // both survive.
    std::set<std::string> reported;
    for (const SeenDialog& d : collector_.dialogs) {
      std::string file = d.path;
      std::uint32_t line = d.line;
      if (d.dialog.sourcePath.empty()) {
        // A message about a file names it first: put it where that file is named.
        for (const auto& [key, at] : named_) {
          const std::string name = utf8(folder_name(key, at));
          // The message must begin with the name exactly as written. A file that names itself is
          // left out, because that would not lead to another place.
          if (!name.empty() && d.dialog.text.rfind(name, 0) == 0 && pathKey(at.first) != key) {
            file = at.first;
            line = at.second;
            break;
          }
        }
      }
      const std::string fileUtf8 = utf8(file);
      // The same message for the same statement (a file read by two scenes) is one finding.
      if (!reported.insert(fileUtf8 + "\n" + std::to_string(line) + "\n" + d.dialog.text).second) continue;
      // Takes the first finding at this place that has no engine text yet. The checker's
      // explanation and the engine's own words thus become one entry; a further message at the
      // same line goes to the next free finding or gets its own.
      auto same = std::find_if(findings_.begin(), findings_.end(), [&](const Finding& f) {
        return f.file == fileUtf8 && f.line == line && f.engineText.empty();
      });
      if (same != findings_.end()) {
        same->engineText = d.dialog.text;
      } else {
        findings_.push_back(Finding{fileUtf8, line, "reported by the engine", d.dialog.text, std::string(kinds::kEngine)});
      }
    }
  }

  // The data path of a named file as written in its naming statement.
  std::string folder_name(const std::string& key, const std::pair<std::string, std::uint32_t>& at) const {
    // named_ keeps only the folded key and the position, while engine messages show the original
    // spelling, so the text is fetched again from the statement at that line. Empty if it is not
    // found, which the caller treats as no match.
    auto it = collector_.files.find(at.first);
    if (it == collector_.files.end()) return {};
    for (const Seen& s : it->second)
      if (s.line == at.second && pathKey(s.text) == key) return s.text;
    return {};
  }

  GameFolder folder_;
  // Must live as long as the loaders run, since the global sink and the observer scope both refer
  // to it.
  Collector collector_;
  ImageTable images_;
  SoundTable sounds_;
  SpriteTable sprites_;
  MotionTable motions_;
  SceneCatalogue catalogue_;
  std::map<std::string, Kind> kinds_;                 // path key -> kind
  std::map<std::string, std::int32_t> objectTypes_;   // object file key -> type count
  std::map<std::string, std::pair<std::string, std::uint32_t>> named_;  // path key -> naming statement
  // Image number to width and height.
  std::map<std::int32_t, std::array<std::int32_t, 2>> pictureSizes_;
  // Path keys that have gone through once(): besides the lists also boss, event and scene files.
  std::set<std::string> readLists_;
  // Map key and object files, joined with '|', of the combinations already checked.
  std::set<std::string> checkedMaps_;
  std::vector<SceneRecord> scenes_;
  std::vector<Finding> findings_;
};

void appendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (const char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // taken for control characters. The buffer of 8 holds the six characters and the
        // terminator.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

// "map line 3, column 4 (x 276, y 408)" for cell index i of a map file.
std::string mapCellPlace(std::size_t i) {
  const auto line = static_cast<std::uint32_t>(i / 10);
  const auto column = static_cast<std::int32_t>(i % 10);
  return "map line " + std::to_string(line) + ", column " + std::to_string(column) + " (x " +
         std::to_string(mapCellCentreX(column)) + ", y " + std::to_string(mapCellCentreY(line)) + ")";
}

// For comparing only: "Image/Foo.eri" becomes "image\foo.eri". Files are opened and shown under
// their original spelling, not under this key.
std::string pathKey(std::string_view p) {
  std::string k(p);
  for (char& c : k) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

std::vector<Finding> checkGameFolder(const std::filesystem::path& dir) { return Checker(dir).run(); }

std::string formatFinding(const Finding& f) {
  std::string s = f.file;
  if (f.line) s += ":" + std::to_string(f.line);
  s += ": " + f.message;
  if (!f.engineText.empty()) s += " [engine: " + f.engineText + "]";
  return s;
}

// Writes an array with one object to a line, each with the same five fields, so a reader need not
// test for absent ones: no line is 0 and no engine text is "". An empty list gives "[]".
std::string findingsJson(const std::vector<Finding>& findings) {
  std::string out = "[";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const Finding& f = findings[i];
    out += i ? ",\n {" : "\n {";
    out += "\"file\":";
    appendJsonString(out, f.file);
    out += ",\"line\":" + std::to_string(f.line) + ",\"message\":";
    appendJsonString(out, f.message);
    out += ",\"engine\":";
    appendJsonString(out, f.engineText);
    out += ",\"kind\":";
    appendJsonString(out, f.kind);
    out += "}";
  }
  out += findings.empty() ? "]\n" : "\n]\n";
  return out;
}

}  // namespace pendulum::check
