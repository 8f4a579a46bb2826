#include "platform/draw/picture.h"

#include <algorithm>

namespace pendulum {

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
  std::fill(px.begin(), px.end(), value);
}

void fillRect(Picture& picture, int x, int y, int width, int height, std::uint32_t value) {
  // 64-bit edges so that huge rectangles cannot overflow.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + width, picture.width());
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + height, picture.height());
  if (x0 >= x1 || y0 >= y1) return;
  for (std::int64_t yy = y0; yy < y1; ++yy) {
    std::uint32_t* r = picture.row(static_cast<int>(yy));
    std::fill(r + x0, r + x1, value);
  }
}

void copyPicture(const Picture& from, Picture& to) {
  if (&from == &to) return;
  to = from;  // std::vector's copy assignment reuses the storage when the capacity suffices
}

}  // namespace pendulum
