/*
 * Checks how a standard pad's state becomes the joystick state that the game reads. Each test
 * fills a PadState, passes it to joystickFromPad and compares the resulting buttons or axes. The
 * conversion is tested on plain values, so no device or SDL call is involved.
 */
#include "platform/input/pad_mapping.h"

#include <gtest/gtest.h>

namespace pendulum::device {
namespace {

// Which game button each pad button gives, alone.
TEST(PadMapping, EachStandardButtonIsOneGameButton) {
  struct Case {
    PadButton pad;
    int gameButton;  // 0: none
  };
  // Buttons 7 and 8 are absent because the triggers give them. The d-pad entries are 0 since they
  // move the axes instead.
  const Case cases[] = {
      {PadButton::South, 1},         {PadButton::East, 2},           {PadButton::West, 3},
      {PadButton::North, 4},         {PadButton::LeftShoulder, 5},   {PadButton::RightShoulder, 6},
      {PadButton::LeftStick, 9},     {PadButton::RightStick, 10},    {PadButton::Back, 11},
      {PadButton::Start, 12},        {PadButton::Guide, 0},          {PadButton::DpadUp, 0},
      {PadButton::DpadDown, 0},      {PadButton::DpadLeft, 0},       {PadButton::DpadRight, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pad));
    PadState pad;
    pad[c.pad] = true;
    std::array<std::uint8_t, kJoystickButtons> expected{};
    // Game buttons count from 1 and the array from 0, so South, button 1, sets buttons[0].
    if (c.gameButton > 0) expected[static_cast<std::size_t>(c.gameButton - 1)] = 0x80;
    // Comparing the whole array also catches a pad button that presses a second game button.
    EXPECT_EQ(joystickFromPad(pad).buttons, expected);
    EXPECT_EQ(joystickButtonOf(c.pad), c.gameButton);
  }
}

TEST(PadMapping, TriggersPressButtonsSevenAndEightPastHalfWay) {
  PadState pad;
  // 16384 is the highest value that still counts as released; 16385 is the first that presses.
  pad[PadAxis::LeftTrigger] = 16384;
  pad[PadAxis::RightTrigger] = 16385;
  JoystickState j = joystickFromPad(pad);
  EXPECT_EQ(j.buttons[6], 0);
  EXPECT_EQ(j.buttons[7], 0x80);
  pad[PadAxis::LeftTrigger] = 32767;
  EXPECT_EQ(joystickFromPad(pad).buttons[6], 0x80);
}

// The d-pad gives full deflection over whatever the left stick says; the right stick is unused.
TEST(PadMapping, DpadOverridesTheLeftStickWhichPassesThrough) {
  struct Case {
    const char* name;
    bool up, down, left, right;
    std::int16_t stickX, stickY;
    std::int32_t x, y;
  };
  // Y grows downwards, so up gives -32768 and down 32767. Opposite directions cancel out, which
  // leaves that axis to the stick: up with down keeps y at 300.
  const Case cases[] = {
      {"resting", false, false, false, false, 0, 0, 0, 0},
      {"stick half way", false, false, false, false, 16000, -16000, 16000, -16000},
      {"stick full", false, false, false, false, -32768, 32767, -32768, 32767},
      {"d-pad up left", true, false, true, false, 0, 0, -32768, -32768},
      {"d-pad down right over the stick", false, true, false, true, -20000, -20000, 32767, 32767},
      {"d-pad up and down: the stick's", true, true, false, false, 5, 300, 5, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadState pad;
    pad[PadButton::DpadUp] = c.up;
    pad[PadButton::DpadDown] = c.down;
    pad[PadButton::DpadLeft] = c.left;
    pad[PadButton::DpadRight] = c.right;
    pad[PadAxis::LeftX] = c.stickX;
    pad[PadAxis::LeftY] = c.stickY;
    // The right stick is held at its extremes in every case, so any leak into x, y or the buttons
    // would fail even the resting case.
    pad[PadAxis::RightX] = 32767;
    pad[PadAxis::RightY] = -32768;
    const JoystickState j = joystickFromPad(pad);
    EXPECT_EQ(j.x, c.x);
    EXPECT_EQ(j.y, c.y);
    EXPECT_EQ(j.buttons, (std::array<std::uint8_t, kJoystickButtons>{}));
  }
}

}  // namespace
}  // namespace pendulum::device
