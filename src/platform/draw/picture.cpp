#include "platform/draw/picture.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pendulum {
namespace {

// n pixels from p on become `value`: memset when its four bytes are equal, else 16-byte stores
// (the compiler leaves a plain loop scalar at -O2).
void fillPixels(std::uint32_t* p, std::size_t n, std::uint32_t value) {
  if (value == (value & 0xFFu) * 0x01010101u) {
    std::memset(p, static_cast<int>(value & 0xFFu), n * sizeof(std::uint32_t));
    return;
  }
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
#endif
  for (; i < n; ++i) p[i] = value;
}

}  // namespace

Picture::Picture(int width, int height, bool hasAlpha, std::uint32_t fill) { reset(width, height, hasAlpha, fill); }

void Picture::reset(int width, int height, bool hasAlpha, std::uint32_t fill) {
  if (width <= 0 || height <= 0) width = height = 0;
  width_ = width;
  height_ = height;
  hasAlpha_ = hasAlpha;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Picture::release() {
  width_ = height_ = 0;
  hasAlpha_ = false;
  std::vector<std::uint32_t>().swap(pixels_);
}

void fillPicture(Picture& picture, std::uint32_t value) {
  auto px = picture.pixels();
  fillPixels(px.data(), px.size(), value);
}

void fillRect(Picture& picture, int x, int y, int width, int height, std::uint32_t value) {
  // 64-bit edges so that huge rectangles cannot overflow.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + width, picture.width());
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + height, picture.height());
  if (x0 >= x1 || y0 >= y1) return;
  for (std::int64_t yy = y0; yy < y1; ++yy) {
    fillPixels(picture.row(static_cast<int>(yy)) + x0, static_cast<std::size_t>(x1 - x0), value);
  }
}

void copyPicture(const Picture& from, Picture& to) {
  if (&from == &to) return;
  to = from;  // std::vector's copy assignment reuses the storage when the capacity suffices
}

}  // namespace pendulum
