#pragma once
// The lecture (scene 9004): the game's explanation of how to play, opened above the title. An event
// scene with its own two files that preloads the pictures its objects show.
#include <cstdint>

#include "event/event_scene.h"

namespace pendulum {

class LectureScene : public EventScene {
 public:
  static constexpr const char* kScriptFile = "DataC\\LectScr.txt";
  static constexpr const char* kSettingFile = "DataC\\LectDef.txt";
  static constexpr std::int32_t kFirstPicture = 260;
  static constexpr std::int32_t kLastPicture = 267;

  explicit LectureScene(GameContext& game);

  // The setting file, the script, then pictures 260-267 in order, so that the lecture's first
  // frame does not fetch them through the lazy load.
  int initialize() override;
};

}  // namespace pendulum
