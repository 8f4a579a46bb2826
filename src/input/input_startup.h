#pragma once
// The input's part of the application's start-up, in order: start the input manager (axis range
// 1000, dead zone 100) and publish it; create the InputMapper, attach it to the manager and publish
// it; publish the key configuration, fill it from "DataE\UserKey.dat" (the defaults stay where the
// file is missing or wrong) and bind the mapper from it.
#include <cstdint>

#include "input/joystick_manager.h"
#include "input/key_config.h"

namespace pendulum::input {

inline constexpr std::int32_t kAxisRange = 1000;
inline constexpr std::int32_t kAxisDeadZone = 100;

// Returns the manager's start result. When it is not 0 nothing is published and the caller shows
// "JoyStickManager failed on initialize" and gives up.
int startInput(JoyStickManager& manager, KeyConfig& config, device::InputDevices* devices);

}  // namespace pendulum::input
