#pragma once
// The pause screen (9003), opened above a stage on the pause input, and the continue screen
// (9002), opened above a stage that has lost while continues are left. Both offer two entries side
// by side on a panel: the pause screen quit (0) and resume (1, selected at first), the continue
// screen continue (0, selected at first) and give up (1). Resuming and continuing close the screen
// so that the stage beneath goes on; quitting and giving up return to the title.
#include <array>
#include <cstdint>
#include <string>

#include "menu/menu_scene.h"

namespace pendulum {

// What the pause and continue screens share: the panel, the selector, the two entries and the
// navigation over them, the input threshold and the leave counter.
class PanelMenuScene : public MenuScene {
 public:
  static constexpr std::int32_t kPanelType = 2;
  static constexpr std::int32_t kSelectorType = 0;
  static constexpr std::int32_t kFadeType = 1;
  static constexpr std::int32_t kSelectorTick = 10;
  static constexpr std::int32_t kPanelTick = 18;
  static constexpr std::int32_t kInputFrom = 21;  // input is enabled once the counter is this
  static constexpr std::int32_t kFadeAt = 15;     // leave counter values
  static constexpr std::int32_t kPanelCloseAt = 15;
  static constexpr std::int32_t kReturnAt = 33;
  static constexpr std::int32_t kTitleAt = 55;

  PanelMenuScene(GameContext& game, std::string objectFile, std::int32_t firstSelection);

  int initialize() override;

  std::array<MenuTargets, 2> entries{};
  std::int32_t selection = 0;
  std::int32_t panel = -1;
  std::int32_t selector = -1;
  bool inputEnabled = false;
  bool leaving = false;
  std::int32_t leaveCounter = 0;

 protected:
  // Every target looked up from the selection; right, down, left, up, the last applicable one
  // deciding.
  std::int32_t navigate(std::uint16_t pressed) const;
  // Ends the screen with the title (`toTitle`) or by returning to the scene beneath.
  void leaveStep(bool toTitle);
};

class PauseScene : public PanelMenuScene {
 public:
  static constexpr std::int32_t kOpenSound = 13;
  static constexpr std::int32_t kResumeSound = 14;

  PauseScene(GameContext& game, std::string objectFile);

  void update() override;
  void draw() override;

  bool quitting = false;
};

class ContinueScene : public PanelMenuScene {
 public:
  static constexpr std::int32_t kDigitsPicture = 251;
  static constexpr std::int32_t kTakeContinueAt = 5;
  static constexpr std::int32_t kCountFrom = 9;  // the count is queued once the counter is above this
  static constexpr std::int32_t kCountX = 240, kCountY = 270;

  ContinueScene(GameContext& game, std::string objectFile);

  void update() override;
  void draw() override;

  bool givingUp = false;

 private:
  std::array<std::array<std::int32_t, 4>, 10> digits_{};
};

}  // namespace pendulum
