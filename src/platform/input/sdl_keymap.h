#pragma once
// SDL scancodes (key positions) to DirectInput key codes.
#include <cstdint>

#include "platform/input/devices.h"

namespace pendulum::device {

// The DirectInput key code of an SDL scancode; 0 for keys DirectInput has no code for.
std::uint8_t dikFromScancode(int scancode);

// Builds the DirectInput key state from SDL's keyboard state array (SDL_GetKeyboardState).
void mapKeyboardState(const std::uint8_t* sdlState, int count, KeyState& out);

}  // namespace pendulum::device
