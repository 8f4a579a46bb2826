#include "platform/input/joystick_axis.h"

#include <algorithm>

namespace pendulum::device {

std::int32_t scaleAxis(std::int32_t raw, std::int32_t min, std::int32_t max, std::int32_t deadZone) {
  constexpr std::int64_t kFull = 32767;
  const std::int64_t lo = min, hi = max;
  const std::int64_t span = hi - lo;  // may be negative for a reversed range
  const std::int64_t magnitude = std::min<std::int64_t>(raw < 0 ? -std::int64_t{raw} : raw, kFull);
  const std::int64_t dead = kFull * std::clamp<std::int64_t>(deadZone, 0, 10000) / 10000;
  std::int64_t travel = 0;  // 0 ... 2 * kFull over the whole axis, kFull at the centre
  if (magnitude > dead && dead < kFull) {
    const std::int64_t live = (magnitude - dead) * kFull / (kFull - dead);
    travel = raw < 0 ? kFull - live : kFull + live;
  } else {
    travel = kFull;
  }
  // lo + travel * span / (2 * kFull), rounded to the nearest value.
  const std::int64_t num = travel * span;
  const std::int64_t den = 2 * kFull;
  const std::int64_t scaled = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
  return static_cast<std::int32_t>(lo + scaled);
}

}  // namespace pendulum::device
