#pragma once
// The title screen (9000): the title music over a background picture and a vertical menu of up to
// five entries. Entry 0 starts a new game (1101), entry 1 would lead to 2001 but is never enabled,
// entry 2 opens key assignment above the title (only with a joystick attached), entry 3 the lecture,
// and entry 4 fades the music and ends the game. The demonstration (9991) starts on function 11 or
// at the title's tick 1200.
#include <array>
#include <cstdint>
#include <string>

#include "menu/menu_scene.h"

namespace pendulum {

class TitleScene : public MenuScene {
 public:
  static constexpr int kEntries = 5;
  static constexpr std::int32_t kBackground = 240;
  static constexpr std::int32_t kMusic = 5;
  static constexpr std::int32_t kInputAfter = 30;  // input is enabled once the counter is above this
  static constexpr std::int32_t kDemonstrationTick = 1200;
  static constexpr std::int32_t kDemonstrationScene = 9991;
  static constexpr std::int32_t kFirstStage = 1101;
  static constexpr std::int32_t kSecondEntryScene = 2001;
  static constexpr std::int32_t kKeyAssignScene = 9001;
  static constexpr std::int32_t kLectureScene = 9004;
  static constexpr std::int32_t kFadeType = 6;
  static constexpr std::int32_t kCursorType = 5;
  static constexpr std::int32_t kFadeAt = 60;
  static constexpr std::int32_t kNextSceneAt = 99;
  static constexpr std::int32_t kEndGameAt = 100;
  static constexpr std::int32_t kFirstEntryY = 350;
  static constexpr std::int32_t kEntryPitch = 30;

  // `objectFile`, `imageList`, `soundList` are the title's data paths; `joysticks` is the number of
  // joysticks attached (entry 2 is enabled only when it is not 0).
  TitleScene(GameContext& game, std::string objectFile, std::string imageList, std::string soundList,
             int joysticks);

  int initialize() override;
  void update() override;
  void draw() override;

  std::array<MenuTargets, kEntries> entries{};
  std::array<bool, kEntries> entryEnabled{};
  std::array<std::int32_t, kEntries> entryObjects{-1, -1, -1, -1, -1};
  std::int32_t leftCursor = -1, rightCursor = -1;
  std::int32_t selection = 0;
  bool inputEnabled = false;
  bool leaving = false;
  std::int32_t leaveCounter = 0;
  std::int32_t background = kBackground;
  std::int32_t music = kMusic;
  float musicVolume = 1.0f;

 private:
  void inputStep();
  // The entry reached from `from` in the direction `bit`, skipping disabled entries.
  std::int32_t navigate(std::int32_t from, std::uint16_t pressed) const;
  void leave();

  std::string imageList_;
  std::string soundList_;
  int joysticks_;
};

}  // namespace pendulum
