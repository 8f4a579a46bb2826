#pragma once
// Game pads with a known layout (SDL's game-controller layer, with its built-in mappings and the
// player's gamecontrollerdb.txt) reach the game as the joysticks it knows: a stick and numbered
// buttons. The standard pad's parts take these places:
//
//     pad                          game joystick
//     d-pad, else left stick       the stick (the d-pad is always at full deflection)
//     A (south)  B (east)          buttons 1, 2      (function 1: decide and shoot, function 2)
//     X (west)   Y (north)         buttons 3, 4
//     left / right shoulder        buttons 5, 6
//     left / right trigger         buttons 7, 8      (pressed past half way)
//     left / right stick click     buttons 9, 10
//     Back       Start             buttons 11, 12    (function 11: demonstration, 12: pause)
//
// The right stick and the guide button are not used. With the default assignment button n drives
// function n, and the key-assignment screen shows and changes these numbers.
#include <array>
#include <cstdint>

#include "platform/input/devices.h"

namespace pendulum::device {

// SDL's order of the game-controller buttons and axes, so that its values convert by number.
enum class PadButton : std::uint8_t {
  South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
};
inline constexpr std::size_t kPadButtons = 15;
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr std::size_t kPadAxes = 6;

struct PadState {
  std::array<bool, kPadButtons> buttons{};
  std::array<std::int16_t, kPadAxes> axes{};  // sticks -32768 ... 32767, triggers 0 ... 32767

  bool& operator[](PadButton b) { return buttons[static_cast<std::size_t>(b)]; }
  std::int16_t& operator[](PadAxis a) { return axes[static_cast<std::size_t>(a)]; }
};

// The game's joystick number (1-12) of a pad button; 0 for none.
int joystickButtonOf(PadButton button);

// The pad as a raw joystick: x and y as 16-bit axis values (-32768 ... 32767, scaled to the game's
// range later like any joystick's), buttons 0x80 when pressed at index number - 1.
JoystickState joystickFromPad(const PadState& pad);

}  // namespace pendulum::device
