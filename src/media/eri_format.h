#pragma once
// Rules of the lossless picture coding that the decoder and the encoder share: which "ImageInf"
// combinations are accepted, the pixel layout they load into, the block geometry, and the
// accepted stream headers.
#include <cstdint>

#include "media/container.h"
#include "media/eri.h"
#include "media/lossless_block.h"

namespace pendulum::media {

inline constexpr std::uint32_t kFormatColour = 1;
inline constexpr std::uint32_t kFormatGrey = 2;
inline constexpr std::uint32_t kFormatAlphaBit = 0x04000000;
inline constexpr std::uint32_t kFormatColourWithAlpha = 0x04000001;
// Block sides from 2 to 256 pixels; larger blocks would let a header ask for huge work buffers.
inline constexpr std::uint32_t kMaxBlockingDegree = 8;

// The layout a picture of this header loads into; false for headers no layout fits.
inline bool layoutFor(const ImageInfo& info, PixelLayout& out) {
  const std::uint32_t kind = info.formatType & 0xFFFFFF;
  if (kind == kFormatGrey) {
    if (info.bitsPerPixel != 8) return false;
    out = PixelLayout::Grey8;
    return true;
  }
  if (kind != kFormatColour) return false;
  switch (info.bitsPerPixel) {
    case 8:
      out = PixelLayout::Indexed8;
      return true;
    case 16:
      out = PixelLayout::Rgb555;
      return true;
    case 24:
    case 32:
      out = info.formatType == kFormatColourWithAlpha ? PixelLayout::Bgra32 : PixelLayout::Bgr32;
      return true;
    default:
      return false;
  }
}

inline bool losslessSupported(const ImageInfo& info) {
  if (info.transformation != kLosslessTransformation) return false;
  if (info.version != 0x00020100 && info.version != 0x00020200) return false;
  if (info.architecture != -1 && info.architecture != -4 && info.architecture != -16) return false;
  return info.blockingDegree >= 1 && info.blockingDegree <= kMaxBlockingDegree;
}

inline int channelsFor(const ImageInfo& info) {
  if ((info.formatType & 0xFFFFFF) == kFormatGrey || info.bitsPerPixel <= 8) return 1;
  return (info.formatType & kFormatAlphaBit) ? 4 : 3;
}

struct FrameShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // absolute
  BlockShape block;
  std::uint32_t blocksAcross = 0;
  std::uint32_t blocksDown = 0;
};

// For a header that passed losslessSupported and whose sides are positive.
inline FrameShape frameShape(const ImageInfo& info) {
  FrameShape s;
  s.width = static_cast<std::uint32_t>(info.width);
  s.height = static_cast<std::uint32_t>(info.height < 0 ? -static_cast<std::int64_t>(info.height) : info.height);
  s.block.side = 1 << info.blockingDegree;
  s.block.channels = channelsFor(info);
  const std::uint32_t S = static_cast<std::uint32_t>(s.block.side);
  s.blocksAcross = (s.width + S - 1) / S;
  s.blocksDown = (s.height + S - 1) / S;
  return s;
}

inline bool streamHeaderAccepted(std::uint32_t p, std::uint32_t q, std::uint32_t r, std::uint32_t t) {
  if (q != 0 || r > 1) return false;
  return (p == 1 && t == 0) || (p == 8 && t == 8) || (p == 16 && t == 8 && r == 0);
}

}  // namespace pendulum::media
