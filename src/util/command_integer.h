#pragma once
// The integer syntax of the game's command files, one reader for every place that takes such a
// number: the command-file statements (UTF-16 text) and the sound description tags (bytes).
//
// After whitespace (every code unit of 32 or less): an optional "+" or "-", a run of the digits
// 0-9 A-F a-f, then optionally one radix letter, which is consumed: h/H hexadecimal, o/O octal,
// t/T decimal. Without a radix letter the run must be decimal. Any other character ends the number
// (so "12.5" reads 12 and stops at the "."). A run that is not a number in its radix ("1F", "8o"),
// or no run at all, reads as 0 and consumes nothing beyond the whitespace. The value wraps at 32
// bits, as the 32-bit accumulator of the data's own tools did.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace pendulum::util {

struct CommandInteger {
  std::int32_t value = 0;
  // Where reading stopped: after the radix letter or the last digit, or, when there was no number,
  // after the whitespace.
  std::size_t end = 0;
};

namespace detail {
constexpr int commandDigit(std::uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}
}  // namespace detail

// Reads one integer from `text` starting at `pos`. Bytes and code units of 128 or more are neither
// whitespace nor digits, whatever the signedness of Char.
template <class Char>
constexpr CommandInteger readCommandInteger(std::basic_string_view<Char> text, std::size_t pos = 0) {
  auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[i])); };
  while (pos < text.size() && unit(pos) <= 32) ++pos;
  std::size_t p = pos;
  bool negative = false;
  if (p < text.size() && (unit(p) == '+' || unit(p) == '-')) negative = unit(p++) == '-';
  const std::size_t digitsStart = p;
  while (p < text.size() && detail::commandDigit(unit(p)) >= 0) ++p;
  const std::size_t digitsEnd = p;
  if (digitsEnd == digitsStart) return {0, pos};
  std::uint32_t radix = 10;
  if (p < text.size()) {
    switch (unit(p)) {
      case 'h': case 'H': radix = 16; ++p; break;
      case 'o': case 'O': radix = 8; ++p; break;
      case 't': case 'T': radix = 10; ++p; break;
      default: break;
    }
  }
  std::uint32_t value = 0;
  for (std::size_t i = digitsStart; i < digitsEnd; ++i) {
    const int d = detail::commandDigit(unit(i));
    if (static_cast<std::uint32_t>(d) >= radix) return {0, pos};
    value = value * radix + static_cast<std::uint32_t>(d);
  }
  if (negative) value = 0u - value;
  return {static_cast<std::int32_t>(value), p};
}

}  // namespace pendulum::util
