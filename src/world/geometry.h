#pragma once
// Angles, vectors, directions and distances shared by the objects and the motion scripts.
// Angles have 512 units per turn, 0 pointing right and 128 down. The cosine table is built once;
// atan2 and sqrt are evaluated in double precision exactly as written here, so every caller gets
// the same bits.
#include <array>
#include <cstdint>

#include "util/arith.h"

namespace pendulum::geometry {

inline constexpr double kPi = 3.14159265358979323846;

// Entry i = trunc(65536 * cos(pi * i / 256)).
extern const std::array<std::int32_t, 512> cosineTable;

inline std::int32_t cosine(std::int32_t a) { return cosineTable[static_cast<std::uint32_t>(a) & 511u]; }
inline std::int32_t sine(std::int32_t a) {
  return cosineTable[static_cast<std::uint32_t>(arith::sub32(a, 128)) & 511u];
}

struct Vector {
  std::int32_t x = 0, y = 0;
  bool operator==(const Vector&) const = default;
};

// ((s * cos(a)) >> 16, (s * sin(a)) >> 16): 32-bit products, arithmetic shifts.
inline Vector polar(std::int32_t s, std::int32_t a) {
  return {arith::sar32(arith::mul32(s, cosine(a)), 16), arith::sar32(arith::mul32(s, sine(a)), 16)};
}
// The same shifted by 8 only: s in pixels gives a 24.8 vector.
inline Vector polar8(std::int32_t s, std::int32_t a) {
  return {arith::sar32(arith::mul32(s, cosine(a)), 8), arith::sar32(arith::mul32(s, sine(a)), 8)};
}

// trunc(atan2(dy, dx) * 256 / pi): -256 ... 256, not masked.
std::int32_t direction(std::int32_t dx, std::int32_t dy);
// trunc(sqrt(dx^2 + dy^2)), computed in double precision.
std::int32_t length(std::int32_t dx, std::int32_t dy);
// The length of a 24.8 difference, in whole pixels (length shifted right by 8).
inline std::int32_t distance(std::int32_t dx, std::int32_t dy) { return arith::sar32(length(dx, dy), 8); }

// The angle rounded to the nearest of n image directions (one of them 0), masked to 0-511.
// n outside 1-512 leaves the angle as it is (masked).
std::int16_t roundImageAngle(std::int16_t angle, std::int16_t directions);

}  // namespace pendulum::geometry
