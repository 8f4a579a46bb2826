/*
 * Turns the state of one pad into a joystick state, keeping nothing between calls. joystickFromPad
 * settles both axes first, then sets the digital buttons through joystickButtonOf, and last the
 * two triggers, which arrive as axes and need a threshold.
 */
#include "platform/input/pad_mapping.h"

namespace pendulum::device {

namespace {
constexpr std::int16_t kTriggerPressed = 16384;  // half of the trigger's travel
constexpr std::size_t kLeftTriggerButton = 7;
constexpr std::size_t kRightTriggerButton = 8;

// -32768, 32767 or `stick`: a d-pad direction alone wins; both directions of a pair, or neither,
// leave the stick's value.
std::int32_t dpadAxis(bool negative, bool positive, std::int16_t stick) {
  if (negative && !positive) return -32768;
  if (positive && !negative) return 32767;
  return stick;
}
}  // namespace

int joystickButtonOf(PadButton button) {
  switch (button) {
    case PadButton::South: return 1;
    case PadButton::East: return 2;
    case PadButton::West: return 3;
    case PadButton::North: return 4;
    case PadButton::LeftShoulder: return 5;
    case PadButton::RightShoulder: return 6;
    case PadButton::LeftStick: return 9;
    case PadButton::RightStick: return 10;
    case PadButton::Back: return 11;
    case PadButton::Start: return 12;
    // The guide button and the four d-pad directions end here; the directions already act through
    // the axes.
    default: return 0;
  }
}

JoystickState joystickFromPad(const PadState& pad) {
  JoystickState j;
  auto held = [&](PadButton b) { return pad.buttons[static_cast<std::size_t>(b)]; };
  auto axis = [&](PadAxis a) { return pad.axes[static_cast<std::size_t>(a)]; };
  j.x = dpadAxis(held(PadButton::DpadLeft), held(PadButton::DpadRight), axis(PadAxis::LeftX));
  j.y = dpadAxis(held(PadButton::DpadUp), held(PadButton::DpadDown), axis(PadAxis::LeftY));
  for (std::size_t b = 0; b < kPadButtons; ++b) {
    const int n = joystickButtonOf(static_cast<PadButton>(b));
    // Numbers count from 1 and indices from 0: South is 1 and sets buttons[0]. The test for n > 0
    // also keeps n - 1 from wrapping to a huge index.
    if (n > 0 && pad.buttons[b]) j.buttons[static_cast<std::size_t>(n - 1)] = 0x80;
  }
  if (axis(PadAxis::LeftTrigger) > kTriggerPressed) j.buttons[kLeftTriggerButton - 1] = 0x80;
  if (axis(PadAxis::RightTrigger) > kTriggerPressed) j.buttons[kRightTriggerButton - 1] = 0x80;
  return j;
}

}  // namespace pendulum::device
