#include "world/geometry.h"

#include <bit>
#include <cmath>

namespace pendulum::geometry {

namespace {
std::array<std::int32_t, 512> buildCosineTable() {
  std::array<std::int32_t, 512> table{};
  for (int i = 0; i < 512; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(65536.0 * std::cos(kPi * i / 256.0));
  return table;
}
}  // namespace

const std::array<std::int32_t, 512> cosineTable = buildCosineTable();

std::int32_t direction(std::int32_t dx, std::int32_t dy) {
  return arith::truncToInt32(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 256.0 / kPi);
}

std::int32_t length(std::int32_t dx, std::int32_t dy) {
  const double x = dx, y = dy;
  return arith::truncToInt32(std::sqrt(x * x + y * y));
}

std::int16_t roundImageAngle(std::int16_t angle, std::int16_t directions) {
  if (directions < 1 || directions > 512) return static_cast<std::int16_t>(angle & 511);
  if ((directions & (directions - 1)) == 0) {
    // A power of two (every object turns through here each tick): the step is one too, and the
    // division by it, which rounds towards zero, is a mask of the magnitude.
    const std::int32_t step = 512 >> std::countr_zero(static_cast<std::uint32_t>(directions));
    const std::int32_t x = (step >> 1) + angle;
    const std::int32_t magnitude = (x < 0 ? -x : x) & -step;
    return static_cast<std::int16_t>((x < 0 ? -magnitude : magnitude) & 511);
  }
  const std::int32_t step = 512 / directions;
  const std::int32_t rounded = (512 / (2 * directions) + angle) / step * step;
  return static_cast<std::int16_t>(rounded & 511);
}

}  // namespace pendulum::geometry
