#pragma once
// The input's part of the application's start-up, in order: start the input manager (axis range
// 1000, dead zone 100); create the InputMapper and attach it to the manager; fill the key
// configuration from "DataE\UserKey.dat" (the defaults stay where the file is missing or wrong)
// and bind the mapper from it.
#include <cstdint>

#include "input/joystick_manager.h"
#include "input/key_config.h"

namespace pendulum::input {

inline constexpr std::int32_t kAxisRange = 1000;
inline constexpr std::int32_t kAxisDeadZone = 100;

// Returns the manager's start result and sets `mapper` to the attached mapper. When the result is
// not 0, `mapper` is left alone and the caller shows "JoyStickManager failed on initialize" and
// gives up.
int startInput(JoyStickManager& manager, KeyConfig& config, device::InputDevices* devices, InputMapper*& mapper);

}  // namespace pendulum::input
