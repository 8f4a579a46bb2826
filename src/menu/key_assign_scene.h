#pragma once
// Key assignment (9001), opened above the title: functions 1 to 4 and 12 (pause) get other joystick
// buttons, entry 5 resets the whole key configuration, entry 6 binds the input to it, saves the
// user key file and closes the screen. The screen itself is always worked with the default keys
// and buttons; the cursor eases towards the selected entry by a quarter of the distance per update.
#include <array>
#include <cstdint>
#include <string>

#include "menu/menu_scene.h"

namespace pendulum {

class KeyAssignScene : public MenuScene {
 public:
  static constexpr int kEntries = 7;
  static constexpr std::int32_t kBackground = 243;
  static constexpr std::int32_t kDigitsPicture = 244;
  static constexpr std::int32_t kCursorType = 0;
  static constexpr std::int32_t kFadeType = 1;
  static constexpr std::int32_t kInputAfter = 30;  // input is enabled once the counter is above this
  static constexpr std::int32_t kCloseAt = 15;     // leave counter value that closes the screen
  static constexpr std::uint32_t kWaitingColour = 0x33FF66;
  static constexpr std::int32_t kResetEntry = 5;
  static constexpr std::int32_t kSaveEntry = 6;
  static constexpr std::int32_t kNumberX = 520;
  // The key configuration byte each editable entry (0-4) changes.
  static constexpr std::array<std::size_t, 5> kEditedByte{12, 13, 14, 15, 23};
  static constexpr std::array<std::int32_t, kEntries> kEntryY{128, 168, 208, 248, 288, 368, 408};
  static constexpr std::array<std::int32_t, 5> kNumberY{131, 171, 211, 251, 291};

  // `objectFile` is the screen's object file, `userKeyFile` where the assignment is saved.
  KeyAssignScene(GameContext& game, std::string objectFile, std::string userKeyFile);

  int initialize() override;
  void update() override;
  void draw() override;

  struct UpDown {
    std::int32_t up = 0, down = 0;
  };
  std::array<UpDown, kEntries> entries{};
  std::int32_t cursor = -1;
  std::int32_t selection = 0;
  bool inputEnabled = false;
  bool leaving = false;
  bool waitingForButton = false;
  std::int32_t leaveCounter = 0;
  std::int32_t music = -1;  // none: the title's music goes on

 private:
  void inputStep();
  // Gives the selected function the button of input bit `n`; a function that had it takes the
  // selected function's old button.
  void assign(std::uint8_t n);
  void easeCursor();

  std::string userKeyFile_;
  std::array<std::array<std::int32_t, 4>, 10> digits_{};
};

}  // namespace pendulum
