#pragma once
// A stage setting file: the map, the image and sound lists, the eight object files, the
// background, music and start point, the opening title, the event scenes around play, the time
// bonus threshold, the replay and the next scene. Reading stores the values only; the stage does
// the loading they ask for once the whole file is read.
#include <span>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "world/object_manager.h"

namespace pendulum {

namespace script {
struct CommandSpec;
}

// The keywords of stage setting files.
std::span<const script::CommandSpec> stageSettingKeywords();

// The categories of the eight object-file commands in their keyword order: setobjm_ea, _eb, _ec,
// _ef, _it, _mo, _sb, _sc.
inline constexpr ObjectCategory kObjectFileCommandCategories[kObjectCategoryCount] = {
    ObjectCategory::EA, ObjectCategory::EB, ObjectCategory::EC, ObjectCategory::EF,
    ObjectCategory::IT, ObjectCategory::MO, ObjectCategory::SB, ObjectCategory::SC};

struct StageSetting {
  std::string mapFile;
  std::string imageListFile;
  std::string soundListFile;
  // Object file of each category, indexed by ObjectCategory.
  std::array<std::string, kObjectCategoryCount> objectFiles;
  std::int32_t backgroundImage = 13;
  std::int32_t backgroundMusic = -1;
  std::int32_t startX = 0, startY = 0;
  std::int32_t stageTitleType = 140;
  std::int16_t mapChipSprite = 0;
  std::int32_t character = 0;
  std::int32_t eventBefore = -1;
  std::int32_t eventAfter = -1;
  std::int32_t timeThreshold = 7200;
  std::int32_t replayTicks = 0;
  std::string loadReplayFile;
  bool loadReplay = false;
  std::string saveReplayFile;
  bool saveReplay = false;
  std::int32_t nextScene = 0;
};

// Reads the stage setting file at `path` (a CP932 data path) into `setting`; a command given
// more than once keeps its last value. A file that cannot be opened is reported and leaves every
// field as it was; bad lines are reported and skipped.
void readStageSetting(std::string_view path, StageSetting& setting);

}  // namespace pendulum
