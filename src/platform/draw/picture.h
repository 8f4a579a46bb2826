#pragma once
// A 32-bit picture: pixels 0xAARRGGBB (BGRA bytes in memory on little-endian machines), rows top to
// bottom, packed (the row pitch is the width). Palette-less: decoders convert their pictures to
// this form. The has-alpha flag tells the drawing routines whether the alpha bytes mean anything;
// a picture without alpha is drawn as if every alpha byte were 0xFF.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pendulum {

class Picture {
 public:
  Picture() = default;
  // A width × height picture with every pixel `fill`. Negative sizes give an empty picture.
  Picture(int width, int height, bool hasAlpha = false, std::uint32_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  bool hasAlpha() const { return hasAlpha_; }
  void setHasAlpha(bool on) { hasAlpha_ = on; }

  // Re-sizes; the contents become `fill`. Keeps the storage when the pixel count does not grow.
  void reset(int width, int height, bool hasAlpha = false, std::uint32_t fill = 0);
  // Releases the pixels; the picture becomes 0 × 0.
  void release();

  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  const std::uint32_t* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  std::uint32_t& at(int x, int y) { return row(y)[x]; }
  std::uint32_t at(int x, int y) const { return row(y)[x]; }
  std::span<std::uint32_t> pixels() { return pixels_; }
  std::span<const std::uint32_t> pixels() const { return pixels_; }

  bool operator==(const Picture& other) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  std::vector<std::uint32_t> pixels_;
};

// Every pixel of `picture` becomes `value`.
void fillPicture(Picture& picture, std::uint32_t value);
// The rectangle (x, y, width, height), clipped to the picture, becomes `value`.
void fillRect(Picture& picture, int x, int y, int width, int height, std::uint32_t value);
// `to` becomes a copy of `from` (size, flag and pixels), reusing its storage when it is big enough.
void copyPicture(const Picture& from, Picture& to);

}  // namespace pendulum
