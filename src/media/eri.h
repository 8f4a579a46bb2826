#pragma once
// ERI pictures: decodeEri reads a whole file from memory (container, header checks, palette, the
// lossless coding of architectures -1, -4 and -16) into a Picture in the pixel layout the file
// calls for, or gives the exact failure text. toBgra turns any Picture into the engine's 32-bit
// BGRA top-down rows.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/container.h"

namespace pendulum::media {

enum class PixelLayout : std::uint8_t {
  Indexed8,  // palette indices, 8 bits
  Grey8,     // grey values, 8 bits
  Rgb555,    // 16 bits little-endian: red << 10 | green << 5 | blue, bit 15 unused
  Bgr32,     // blue, green, red, 0xFF (files of 24 bits, or 32 bits without alpha)
  Bgra32,    // blue, green, red, alpha
};

int bitsPerPixel(PixelLayout layout);

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool bottomUp = false;  // the file has a negative height: its rows came last row first
  PixelLayout layout = PixelLayout::Bgra32;
  std::size_t stride = 0;  // bytes per row
  std::vector<std::uint8_t> pixels;   // rows top to bottom
  std::vector<std::uint8_t> palette;  // 1024 bytes (256 × blue, green, red, reserved) or empty

  bool hasAlpha() const { return layout == PixelLayout::Bgra32; }
  // An empty picture of the given size and layout (32-bit pixels start as 0xFF000000).
  static Picture make(std::uint32_t width, std::uint32_t height, PixelLayout layout);
};

struct EriLimits {
  std::uint32_t maxSide = 16384;
  std::uint64_t maxPixels = std::uint64_t{16384} * 16384;
};

struct EriResult {
  std::string error;   // empty on success, else one of the picture failure texts
  std::string detail;  // the container reader's own message, when it gave one
  FileHeader header;
  bool hasPalette = false;
  std::size_t frameSize = 0;  // bytes of "ImageFrm"
  Picture picture;

  bool ok() const { return error.empty(); }
};

// Loads a picture.
EriResult decodeEri(std::span<const std::uint8_t> file, const EriLimits& limits = {});
// The same checks without decoding the picture data (for inspection tools); on success the
// picture carries its size and layout but no pixels.
EriResult inspectEri(std::span<const std::uint8_t> file, const EriLimits& limits = {});

// Decodes an "ImageFrm" of the lossless coding into `picture`, whose buffer already has the size
// and layout the header asks for. False on any decoding failure.
bool decodeLosslessFrame(const ImageInfo& info, std::span<const std::uint8_t> frame, Picture& picture);

// 32-bit BGRA, top-down, width × height × 4 bytes; alpha 255 where the picture has none.
std::vector<std::uint8_t> toBgra(const Picture& picture);

}  // namespace pendulum::media
