#pragma once
// 32-bit game arithmetic: wrap-around, 16-bit truncation and integer division that never traps.
// The game logic is written against these so that overflow behaves like the 32-bit machine
// integers the data was tuned on, without undefined behaviour.
#include <cstdint>

namespace pendulum::arith {

constexpr std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t mul32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t neg32(std::int32_t a) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)); }
// Shift left as the machine does: bits above 31 are lost.
constexpr std::int32_t shl32(std::int32_t a, int n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (n & 31));
}
// Arithmetic shift right (sign bits come in).
constexpr std::int32_t sar32(std::int32_t a, int n) { return a >> (n & 31); }
// Division towards zero; dividing by zero, or INT_MIN by -1, leaves the dividend unchanged.
constexpr std::int32_t div32(std::int32_t a, std::int32_t b) {
  if (b == 0) return a;
  if (b == -1) return neg32(a);
  return a / b;
}
// Remainder with the dividend's sign; a zero divisor leaves the dividend unchanged.
constexpr std::int32_t mod32(std::int32_t a, std::int32_t b) {
  if (b == 0) return a;
  if (b == -1) return 0;
  return a % b;
}
// The low 16 bits, read back as a signed 16-bit value.
constexpr std::int16_t trunc16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
constexpr std::uint16_t truncU16(std::int32_t v) { return static_cast<std::uint16_t>(v); }
// A double truncated toward zero to 32 bits as the processor's conversion does it: NaN and
// values outside the 32-bit range give INT32_MIN (the "integer indefinite" value).
constexpr std::int32_t truncToInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return static_cast<std::int32_t>(0x80000000u);
  return static_cast<std::int32_t>(v);
}

}  // namespace pendulum::arith
