#pragma once
// Scaling of a raw 16-bit joystick axis (-32768 ... 32767) to a logical range with a dead zone,
// as DirectInput does for a range and dead zone set on an axis: inside the dead zone the axis
// reads the centre, beyond it the remaining travel is spread linearly over the half range, so
// only full deflection reads exactly min or max.
#include <cstdint>

namespace pendulum::device {

// `deadZone` in 1/10000 of the range, clamped to 0 ... 10000.
std::int32_t scaleAxis(std::int32_t raw, std::int32_t min, std::int32_t max, std::int32_t deadZone);

}  // namespace pendulum::device
