#pragma once
// A tiny picture format for the image table tests: "RAW", width, height (one byte each), an alpha
// flag byte, then width × height little-endian 32-bit pixels.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/draw/picture.h"

namespace pendulum::testing {

inline std::vector<std::uint8_t> rawPicture(int w, int h, std::uint32_t fill, bool alpha = false) {
  std::vector<std::uint8_t> out = {'R', 'A', 'W', static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h),
                                   static_cast<std::uint8_t>(alpha)};
  for (int i = 0; i < w * h; ++i)
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(fill >> (8 * k)));
  return out;
}

inline std::optional<Picture> decodeRaw(std::span<const std::uint8_t> b) {
  if (b.size() < 6 || b[0] != 'R' || b[1] != 'A' || b[2] != 'W') return std::nullopt;
  const int w = b[3], h = b[4];
  if (b.size() != 6 + static_cast<std::size_t>(w) * h * 4) return std::nullopt;
  Picture p(w, h, b[5] != 0);
  for (int i = 0; i < w * h; ++i) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(b[6 + 4 * i + k]) << (8 * k);
    p.pixels()[i] = v;
  }
  return p;
}

}  // namespace pendulum::testing
