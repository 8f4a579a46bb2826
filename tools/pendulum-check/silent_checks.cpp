// The mistakes the engine passes over without a word: a type number below setpatternmax that no
// statement defines (the object is created invisible and inert), a created type its category's
// file does not have, a register or buffer entry that does not exist, a picture drawn but not
// in the scene's image list (the engine stops on a message box the first time it is drawn) and
// a start point off the map.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "pendulum-check/check_data.h"
#include "platform/text.h"
#include "stage/map_data.h"
#include "world/motion_operations.h"
#include "world/object_manager.h"

namespace pendulum::check {
namespace {

// Names stay CP932 in every lookup and key; they are converted only here, when a message is put
// together.
std::string utf8(std::string_view cp932) { return text::cp932ToUtf8(cp932); }

// Any one of these five makes a type defined. The messages in typeProblem and checkMapTypes spell
// the same list out as text, so a change here must be made there too.
constexpr std::string_view kTypeStatements[] = {"setbase", "setparam", "settype", "setshape", "setetc"};

// One object file as its statements define it.
struct ObjectFileTypes {
  std::int32_t count = 0;  // setpatternmax (the first one after the last setobjectmax)
  std::map<std::int32_t, std::uint32_t> defined;  // type -> line of its first statement
  std::map<std::int32_t, std::pair<std::int32_t, std::uint32_t>> motion;  // type -> (motion, line of setbase)
  std::map<std::int32_t, std::pair<std::int32_t, std::uint32_t>> sprite;  // type -> (sprite, line of setbase)
  // Needs both a number in range and a statement. With a count of 5 and statements for 0, 1 and 3,
  // type 2 is undefined, and type 7 stays undefined even if a setbase names it.
  bool defines(std::int32_t t) const { return t >= 0 && t < count && defined.count(t); }
};

// The constructor turns the parsed statements into three indexes (object file types, script paths
// by motion number, operation codes by keyword); run() then only reads those indexes and the
// scenes. Findings leave through add(), which drops repeats, because several scenes can share one
// object file or script.
class SilentChecks {
 public:
  explicit SilentChecks(const CheckData& d) : d_(d) {
    for (const auto& [path, statements] : d_.files) {
      const Kind k = d_.kindOf(path);
      if (k == Kind::ObjectFile) readObjectFile(path, statements);
      if (k == Kind::MotionDefs) {
        std::int32_t next = 0;
        for (const Seen& s : statements) {
          // Motions have no number of their own in the file: setmotion takes the next one, counted
          // from 0 after each setmotionmax, so the third setmotion is motion 2. Refused statements
          // are skipped and do not advance the count.
          if (s.command && s.keyword == "setmotionmax") next = 0;
          if (s.command && s.keyword == "setmotion") scripts_[next++] = s.text;
        }
      }
    }
    for (const script::CommandSpec& c : motionKeywords()) codes_.emplace(c.keyword, c.code);
  }

  // Operands are checked once per script, since they do not depend on a scene. Created types are
  // checked for every scene, but maps, bosses, pictures and start points only for the three
  // stage-like kinds.
  void run() {
    checkOperands();
    for (const SceneRecord& scene : d_.scenes) {
      checkCreatedTypes(scene);
      if (scene.kind == Kind::StageSetting || scene.kind == Kind::BossSetting || scene.kind == Kind::FallTest) {
        checkMapTypes(scene);
        checkBosses(scene);
        checkPictures(scene);
        checkStartPoint(scene);
      }
    }
  }

 private:
  // The key is file, line and text; the kind is left out. A message that names the scene is
  // therefore a separate finding for each scene, while one without it appears once however many
  // scenes lead to it.
  void add(const std::string& file, std::uint32_t line, std::string_view kind, std::string message) {
    if (reported_.insert(file + "\n" + std::to_string(line) + "\n" + message).second)
      d_.add(file, line, kind, std::move(message));
  }

  void readObjectFile(const std::string& path, const std::vector<Seen>& statements) {
    // Reading and lookup both go through pathKey, so objectFile() finds this entry by the same
    // key. The reference stays valid while the map grows.
    ObjectFileTypes& f = objectFiles_[pathKey(path)];
    for (const Seen& s : statements) {
      if (!s.command) continue;
      if (s.keyword == "setobjectmax") {
        // Everything read so far is dropped, the count included, so only what follows the last
        // setobjectmax describes the file.
        f = ObjectFileTypes{};
      } else if (s.keyword == "setpatternmax") {
        // The first nonzero count stays: after setpatternmax 5, a later 8 is ignored until another
        // setobjectmax clears it.
        if (f.count == 0) f.count = s.ints[0];
      } else if (std::find(std::begin(kTypeStatements), std::end(kTypeStatements), s.keyword) != std::end(kTypeStatements)) {
        const std::int32_t t = s.ints[0];
        // emplace keeps the line of the first statement for the type, while motion and sprite
        // below are overwritten by each later setbase. Types beyond the count are stored too;
        // whoever reads these maps must compare with count.
        f.defined.emplace(t, s.line);
        if (s.keyword == "setbase") {
          // Narrowed to 16 signed bits, so a value written as 65535 becomes -1, the same as a
          // plain -1.
          f.motion[t] = {static_cast<std::int16_t>(s.ints[1]), s.line};
          f.sprite[t] = {static_cast<std::int16_t>(s.ints[2]), s.line};
        }
      }
    }
  }

  const ObjectFileTypes* objectFile(const std::string& path) const {
    auto it = objectFiles_.find(pathKey(path));
    return it == objectFiles_.end() ? nullptr : &it->second;
  }

  // Compares path keys one file after another and returns a pointer into the check data, not a
  // copy. It is nullptr when no parsed file matches, and every caller has to test for that.
  const std::vector<Seen>* statementsOf(const std::string& path) const {
    for (const auto& [p, statements] : d_.files)
      if (pathKey(p) == pathKey(path)) return &statements;
    return nullptr;
  }

  // When a setting is written several times, the last accepted statement is the one returned.
  // nullptr means that either the file or the keyword is absent.
  const Seen* lastStatement(const SceneRecord& scene, std::string_view keyword) const {
    const auto* statements = statementsOf(scene.path);
    if (!statements) return nullptr;
    const Seen* found = nullptr;
    for (const Seen& s : *statements)
      if (s.command && s.keyword == keyword) found = &s;
    return found;
  }

  // "is not defined by 'F' (setpatternmax N)" and the kind of finding, or nothing when t is defined.
  std::optional<std::pair<std::string_view, std::string>> typeProblem(const std::string& file, std::int32_t t) const {
    const ObjectFileTypes* f = objectFile(file);
    if (file.empty()) return std::pair{kinds::kForeignType, std::string("the scene names no file for that category")};
    if (f && f->defines(t)) return std::nullopt;
    // A file that was not read counts as having 0 types, so every type number then goes to the
    // range message below.
    const std::int32_t count = f ? f->count : 0;
    // Separates two kinds of finding. With a count of 5, type 5 is outside the file and becomes
    // kForeignType, while an unmentioned type 3 falls through to kUndefinedType.
    if (t < 0 || t >= count)
      return std::pair{kinds::kForeignType, "'" + utf8(file) + "' has only types 0 to " + std::to_string(count - 1) +
                                                " (setpatternmax:" + std::to_string(count) + ")"};
    return std::pair{kinds::kUndefinedType,
                     "'" + utf8(file) + "' does not define it (no setbase, setparam, settype, setshape or setetc): "
                     "the object would be invisible and inert"};
  }

  // The motion operation a statement is, when it is one.
  const MotionOperation* operationOf(const Seen& s) const {
    // Refused statements and keywords without a code give nullptr, so callers can pass every
    // statement of a script through here and skip what is no operation.
    if (!s.command) return nullptr;
    auto code = codes_.find(s.keyword);
    return code == codes_.end() ? nullptr : motionOperation(code->second);
  }

  // The statements of motion script m; nullptr when it was not read.
  const std::vector<Seen>* scriptStatements(std::int32_t m) const {
    auto script = scripts_.find(m);
    return script == scripts_.end() ? nullptr : statementsOf(script->second);
  }

  // Register, buffer and label operands of every script statement.
  void checkOperands() {
    for (const auto& [path, statements] : d_.files) {
      if (d_.kindOf(path) != Kind::MotionScript) continue;
      for (const Seen& s : statements) {
        const MotionOperation* op = operationOf(s);
        if (!op) continue;
        for (std::size_t i = 0; i < op->operands.size(); ++i) {
          // Operand i of the table belongs to value i of the statement, so the two must stay in
          // the same order. Messages count arguments from 1, hence i + 1.
          const std::int32_t v = s.ints[i];
          const OperandKind k = op->operands[i].kind;
          // Only Register and Buffer operands are tested; other kinds pass. The limits 11 and 127
          // also stand as words in the two messages and do not follow the constants by themselves.
          if (k == OperandKind::Register && (v < 0 || v >= kRegisterCount))
            add(path, s.line, kinds::kRegister,
                s.keyword + ": argument " + std::to_string(i + 1) + " names register " + std::to_string(v) +
                    ", but there are only R0 to R11: the operation does nothing");
          if (k == OperandKind::Buffer && (v < 0 || v >= 128))
            add(path, s.line, kinds::kRegister,
                s.keyword + ": argument " + std::to_string(i + 1) + " names buffer entry " + std::to_string(v) +
                    ", but the shared buffer has entries 0 to 127: the operation does nothing");
        }
      }
    }
  }

  // The motions objects of a scene run: every type's own, and those their scripts change to.
  std::map<std::int32_t, std::string> motionsOf(const SceneRecord& scene) const {
    std::map<std::int32_t, std::string> runs;  // motion -> who runs it, for messages
    // Motions whose scripts still have to be searched for further motions. Each enters once, when
    // it first gets into runs, so scripts that change to each other in a circle still come to an
    // end.
    std::vector<std::int32_t> queue;
    for (int c = 0; c < kObjectCategoryCount; ++c) {
      const std::string& file = scene.setting.objectFiles[static_cast<std::size_t>(c)];
      const ObjectFileTypes* f = objectFile(file);
      if (!f) continue;
      for (const auto& [type, motion] : f->motion) {
        // readObjectFile also stores types outside 0 to count - 1; they are left out here, so
        // their motions are not taken as starting points.
        if (type < 0 || type >= f->count) continue;
        const std::string who = std::string(categoryName(static_cast<ObjectCategory>(c))) + " type " + std::to_string(type);
        // The first type found to start a motion gives it its name. Motion -1 can get in as well,
        // but scripts_ is numbered from 0, so it has no statements and leads nowhere.
        if (runs.emplace(motion.first, who).second) queue.push_back(motion.first);
      }
    }
    while (!queue.empty()) {
      const std::int32_t m = queue.back();
      queue.pop_back();
      const auto* statements = scriptStatements(m);
      if (!statements) continue;
      for (const Seen& s : *statements) {
        const MotionOperation* op = operationOf(s);
        if (!op) continue;
        // A motion reached by a change inherits the name of the one it was reached from. If type 3
        // starts motion 10 and script 10 changes to motion 12, both are said to be run by type 3.
        for (std::size_t i = 0; i < op->operands.size(); ++i)
          if (op->operands[i].kind == OperandKind::Motion && runs.emplace(s.ints[i], runs[m]).second)
            queue.push_back(s.ints[i]);
      }
    }
    return runs;
  }

  // create... and generate... with a type number: the type must be defined in the file of the
  // category the operation creates into, in every scene whose objects run the script.
  void checkCreatedTypes(const SceneRecord& scene) {
    for (const auto& [m, who] : motionsOf(scene)) {
      auto script = scripts_.find(m);
      if (script == scripts_.end()) continue;
      const auto* statements = statementsOf(script->second);
      if (!statements) continue;
      for (const Seen& s : *statements) {
        const MotionOperation* op = operationOf(s);
        if (!op || !op->creates) continue;
        for (std::size_t i = 0; i < op->operands.size(); ++i) {
          if (op->operands[i].kind != OperandKind::Type) continue;
          // The same narrowing to 16 bits as for setbase: 65535 is type -1.
          const std::int32_t t = static_cast<std::int16_t>(s.ints[i]);
          // The file is chosen by the category the operation creates into, not by that of the
          // object running the script. An enemy script that creates an effect is checked against
          // the scene's effect file.
          const std::string& file = scene.setting.objectFiles[static_cast<std::size_t>(categoryIndex(op->category))];
          auto problem = typeProblem(file, t);
          if (!problem) continue;
          // Scene, runner and motion are left out of this text because it is the key for
          // createdReported_. They are added only for the final message; inside the key, every
          // scene would make the same mistake look new.
          std::string message = s.keyword + ": " + std::string(categoryName(op->category)) + " type " + std::to_string(t) +
                                ", but " + problem->second;
          // Once per statement and problem, at the first scene where it shows.
          if (!createdReported_.insert(script->second + "\n" + std::to_string(s.line) + "\n" + message).second) continue;
          add(script->second, s.line, problem->first,
              message + " (in '" + utf8(scene.path) + "', where " + who + " runs motion " + std::to_string(m) + ")");
        }
      }
    }
  }

  // Map cells naming types below setpatternmax that their file never defines.
  void checkMapTypes(const SceneRecord& scene) {
    // Without a map file, or with one that cannot be read or parsed, there are no cells to judge
    // and the function ends without a finding.
    if (scene.setting.mapFile.empty()) return;
    auto bytes = d_.folder.readFile(scene.setting.mapFile);
    if (!bytes) return;
    const auto map = parseMapFile(*bytes);
    if (!map) return;
    for (std::size_t i = 0; i < map->cells.size(); ++i) {
      const std::int32_t cell = map->cells[i];
      if (cell == 0) continue;
      const std::int32_t kind = mapCellKind(cell), type = mapCellType(cell);
      // SC serves as the mark for a cell kind that names no type in one of the three files looked
      // at; such cells are skipped right below.
      const ObjectCategory c = kind == kMapKindChip                                      ? ObjectCategory::MO
                               : kind == kMapKindEnemy || kind == kMapKindActiveEnemy ? ObjectCategory::EC
                               : kind == kMapKindItem                                  ? ObjectCategory::IT
                                                                                       : ObjectCategory::SC;
      if (c == ObjectCategory::SC) continue;
      const std::string& file = scene.setting.objectFiles[static_cast<std::size_t>(categoryIndex(c))];
      const ObjectFileTypes* f = objectFile(file);
      if (!f || type >= f->count || f->defines(type)) continue;  // beyond the count: reported with the map
      add(scene.setting.mapFile, mapTextLine(static_cast<std::uint32_t>(i / 10)), kinds::kUndefinedType,
          mapCellPlace(i) + ": " + std::to_string(kind) + ":" + std::to_string(type) + " names type " +
              std::to_string(type) + ", which '" + utf8(file) +
              "' does not define (no setbase, setparam, settype, setshape or setetc): the object would be invisible "
              "and inert");
    }
  }

  void checkBosses(const SceneRecord& scene) {
    const auto* statements = statementsOf(scene.path);
    if (!statements) return;
    const std::string& file = scene.setting.objectFiles[static_cast<std::size_t>(categoryIndex(ObjectCategory::EC))];
    const ObjectFileTypes* f = objectFile(file);
    for (const Seen& s : *statements) {
      if (!s.command || s.keyword != "addboss") continue;
      const std::int32_t t = s.ints[0];
      // An addboss type is looked up in the EC file only. Just the gap inside the range is
      // reported here: a number below the count that no statement defines.
      if (!f || t < 0 || t >= f->count || f->defines(t)) continue;  // beyond the count: reported already
      add(scene.path, s.line, kinds::kUndefinedType,
          "addboss: type " + std::to_string(t) + ", which '" + utf8(file) +
              "' (setobjm_ec) does not define: the boss would be invisible and inert");
    }
  }

  // Every picture the scene draws from its files must be in its image list.
  void checkPictures(const SceneRecord& scene) {
    const std::string& list = scene.setting.imageListFile;
    if (list.empty()) return;
    const auto* listStatements = statementsOf(list);
    if (!listStatements) return;  // missing: reported as such
    // Image numbers the list loads; drawn() tests every picture against this set.
    std::set<std::int32_t> loaded;
    for (const Seen& s : *listStatements)
      if (s.command && s.keyword == "loadimage") loaded.insert(s.ints[0]);
    auto drawn = [&](std::int32_t image, const std::string& file, std::uint32_t line, const std::string& what) {
      // A negative number means nothing is drawn, and a number outside the image table is passed
      // over here. What remains is a real picture that the list leaves out.
      if (image < 0 || image >= d_.images.count() || loaded.count(image)) return;
      add(file, line, kinds::kUnloadedPicture,
          what + " draws image " + std::to_string(image) + ", which the image list '" + utf8(list) + "' of '" +
              utf8(scene.path) + "' does not load: add #loadimage:" + std::to_string(image) +
              "; (the engine shows \"" + std::to_string(image) + "番の画像は読み込まれていません\")");
    };
    // An unknown sprite gives -1, which drawn() skips, so only sprites with a definition can lead
    // to a finding about pictures.
    auto spritePicture = [&](std::int32_t sprite) -> std::int32_t {
      const SpriteDefinition* def = d_.sprites.sprite(sprite);
      return def ? def->imageNumber : -1;
    };
    if (const Seen* s = lastStatement(scene, "setbgimageid")) drawn(s->ints[0], scene.path, s->line, "setbgimageid");
    for (int c = 0; c < kObjectCategoryCount; ++c) {
      const std::string& file = scene.setting.objectFiles[static_cast<std::size_t>(c)];
      const ObjectFileTypes* f = objectFile(file);
      if (!f) continue;
      // The finding is placed at the setbase line in the object file, although the remedy is in
      // the image list. Since the text names list and scene, each scene that lacks the picture
      // gets its own entry.
      for (const auto& [type, sprite] : f->sprite) {
        if (type < 0 || type >= f->count) continue;
        drawn(spritePicture(sprite.first), file, sprite.second,
              "setbase: " + std::string(categoryName(static_cast<ObjectCategory>(c))) + " type " + std::to_string(type) +
                  " (sprite " + std::to_string(sprite.first) + ")");
      }
    }
    if (const Seen* s = lastStatement(scene, "setmcspriteid"))
      drawn(spritePicture(s->ints[0]), scene.path, s->line, "setmcspriteid (the map chips' sprite)");
    // Bosses add up instead of replacing each other, so all addboss statements are looked at, not
    // the last one as for the settings above.
    if (const auto* statements = statementsOf(scene.path)) {
      for (const Seen& s : *statements)
        if (s.command && s.keyword == "addboss") drawn(s.ints[1], scene.path, s.line, "addboss (the name picture)");
    }
  }

  // The start point lies on the map: x within the ten columns, y within the map's lines.
  void checkStartPoint(const SceneRecord& scene) {
    if (scene.kind == Kind::FallTest || scene.setting.mapFile.empty()) return;
    auto bytes = d_.folder.readFile(scene.setting.mapFile);
    if (!bytes) return;
    const auto map = parseMapFile(*bytes);
    if (!map) return;
    const Seen* s = lastStatement(scene, "setstartpoint");
    const std::int32_t x = scene.setting.startX, y = scene.setting.startY;
    const std::int64_t top = mapCellCentreY(0) - kMapCellPixels / 2;
    const std::int64_t bottom = top + std::int64_t{kMapCellPixels} * map->lines;
    const std::int32_t left = mapCellCentreX(0) - kMapCellPixels / 2, right = left + kMapCellPixels * MapGrid::kColumns;
    if (x >= left && x < right && y >= top && y < bottom) return;
    add(scene.path, s ? s->line : 0, kinds::kStartPoint,
        std::string(s ? "setstartpoint: " : "no setstartpoint: ") + "(" + std::to_string(x) + ", " + std::to_string(y) +
            ") is off the map '" + utf8(scene.setting.mapFile) + "', which covers x " + std::to_string(left) + " to " +
            std::to_string(right - 1) + " and y " + std::to_string(top) + " to " + std::to_string(bottom - 1) + " (" +
            std::to_string(map->lines) + " lines; line i, column j is centred on x = 84 + 48 j, y = 264 + 48 i)");
  }

  // Not owned: the data must outlive this object, and the statement pointers used in the checks
  // point into it.
  const CheckData& d_;
  std::map<std::string, ObjectFileTypes> objectFiles_;  // path key -> types
  std::map<std::int32_t, std::string> scripts_;         // motion number -> script path
  std::map<std::string, std::int32_t> codes_;           // keyword -> operation code
  // What add() has already passed on, as file, line and message.
  std::set<std::string> reported_;
  // Created-type problems by script, line and text without the scene, so only the first scene that
  // shows one is named.
  std::set<std::string> createdReported_;
};

}  // namespace

// The checker lives only for this call. Its results are handed to data.add, so nothing is
// returned.
void checkSilentMistakes(const CheckData& data) { SilentChecks(data).run(); }

}  // namespace pendulum::check
