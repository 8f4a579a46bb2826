#pragma once
// What the checker gathered while the engine's loaders read a game folder, as the checks of
// their own source files see it: every statement of every file read, the kind of each file, the
// scenes with the files they use, and the start-up tables.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_folder.h"
#include "resource/image_table.h"
#include "script/command_file_reader.h"
#include "sprite/sprite_table.h"
#include "stage/boss_setting.h"
#include "stage/stage_setting.h"
#include "world/motion_table.h"

namespace pendulum::check {

enum class Kind { None, ImageDefs, ImageList, SoundDefs, SoundList, SpriteDefs, SpriteFile, MotionDefs, MotionScript,
                  SubWeapon, StageSetting, BossSetting, FallTest, EventSetting, SceneFile, ObjectFile, Map, Replay,
                  Picture, Sound, MenuObjects };

// One "#" statement as a reader saw it.
struct Seen {
  std::uint32_t line = 0;
  std::uint32_t counter = 0;  // the reader's position counter, which the engine's messages show
  std::string keyword;  // lower case
  bool command = false;
  script::Statement::Kind kind = script::Statement::Kind::Command;
  std::array<std::int32_t, 256> ints{};
  std::string text;  // string argument, CP932
};

// A scene that holds objects: a stage, a boss stage, the fall test, an event scene or a menu, with
// the object file of each category (empty: none), indexed by ObjectCategory.
struct SceneRecord {
  std::string path;  // the setting file (CP932), or the menu's object file
  Kind kind = Kind::None;
  StageSetting setting;  // the object files; for stage kinds everything else too
  BossSetting bosses;
};

// The finding kinds, as --json names them.
namespace kinds {
inline constexpr std::string_view kEngine = "engine";                   // a message box the engine shows
inline constexpr std::string_view kSyntax = "syntax";                   // explained: missing ':' and the like
inline constexpr std::string_view kUnknownKeyword = "unknown-keyword";  // explained, with the nearest keywords
inline constexpr std::string_view kCount = "count";                     // an entry beyond or before its count
inline constexpr std::string_view kMissingFile = "missing-file";
inline constexpr std::string_view kNumber = "number";                   // a number outside its table
inline constexpr std::string_view kScene = "scene";                     // not a scene number
inline constexpr std::string_view kMedia = "media";                     // a picture or sound that does not decode
inline constexpr std::string_view kSprite = "sprite";                   // frames or channels out of place
inline constexpr std::string_view kLabel = "label";
inline constexpr std::string_view kTypeRange = "type-range";            // beyond setpatternmax
inline constexpr std::string_view kUndefinedType = "undefined-type";    // below setpatternmax, never defined
inline constexpr std::string_view kForeignType = "foreign-type";        // not in the target category's file
inline constexpr std::string_view kRegister = "register";               // no such register (or buffer entry)
inline constexpr std::string_view kUnloadedPicture = "unloaded-picture";
inline constexpr std::string_view kStartPoint = "start-point";
inline constexpr std::string_view kReplay = "replay";
inline constexpr std::string_view kBoss = "boss";
inline constexpr std::string_view kEventScript = "event-script";
inline constexpr std::string_view kLayout = "layout";                   // a message or rectangle out of place
}  // namespace kinds

struct CheckData {
  const GameFolder& folder;
  const std::map<std::string, std::vector<Seen>>& files;  // CP932 path as read -> statements
  std::function<Kind(const std::string&)> kindOf;
  const std::vector<SceneRecord>& scenes;
  const ImageTable& images;
  const SpriteTable& sprites;
  const MotionTable& motions;
  // Reports a finding at a CP932 path and 1-based line (0: the whole file).
  std::function<void(const std::string& file, std::uint32_t line, std::string_view kind, std::string message)> add;
};

// Case-insensitive key of a data path, with one kind of separator.
std::string pathKey(std::string_view p);
// "map line 3, column 4 (x 276, y 408)": a map cell by its index in the file, with its centre.
std::string mapCellPlace(std::size_t cellIndex);

// The silent mistakes: types that are never defined, created types the target file lacks,
// registers and buffer entries that do not exist, pictures drawn but not loaded, start points off
// the map (silent_checks.cpp).
void checkSilentMistakes(const CheckData& data);

// Explains every statement the readers refused: the decimal line behind the hexadecimal counter,
// the cause of a syntax error, the nearest keywords to an unknown one (reader_messages.cpp).
void explainReaderMessages(const CheckData& data);

}  // namespace pendulum::check
