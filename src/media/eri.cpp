/*
 * Turns an ERI file in memory into pixels. decodeEri and inspectEri share readHeaderAndCheck,
 * which reads the container, finds palette and frame, and refuses sizes and formats before pixel
 * memory is allocated. decodeLosslessFrame then reads the frame in the order encodeEri writes it,
 * rebuilding block after block with the left and above buffers carried along and storing each into
 * the picture. The picture's size, layout and bottomUp must be set before that call. toBgra needs
 * only a finished picture.
 */
#include "media/eri.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "media/bit_stream.h"
#include "media/code_tree.h"
#include "media/eri_format.h"
#include "media/frequency_model.h"
#include "media/lossless_block.h"
#include "media/messages.h"
#include "media/sample_code.h"

namespace pendulum::media {

// Size of a pixel in memory, not in the file: Bgr32 falls under the default and takes 4 bytes,
// although encodeEri declares such a picture as 24 bits.
int bitsPerPixel(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Indexed8:
    case PixelLayout::Grey8:
      return 8;
    case PixelLayout::Rgb555:
      return 16;
    default:
      return 32;
  }
}

Picture Picture::make(std::uint32_t width, std::uint32_t height, PixelLayout layout) {
  Picture p;
  p.width = width;
  p.height = height;
  p.layout = layout;
  p.stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel(layout) / 8);
  p.pixels.assign(p.stride * height, 0);
  // The fourth byte of each pixel is set here because decodeLosslessFrame writes only the first
  // three for Bgr32.
  if (bitsPerPixel(layout) == 32)
    for (std::size_t i = 3; i < p.pixels.size(); i += 4) p.pixels[i] = 0xFF;
  return p;
}

namespace {

// Fills res, frame and layout, or sets res.error. frame points into file and is valid only as long
// as those bytes are. The order of the checks decides the message: an oversized picture in an
// unsupported format reports the allocation failure.
EriResult readHeaderAndCheck(std::span<const std::uint8_t> file, const EriLimits& limits,
                             std::span<const std::uint8_t>& frame, PixelLayout& layout) {
  EriResult res;
  Container c = readContainer(file);
  res.header = c.header;
  res.detail = c.detail;
  if (c.error != ContainerError::None || !c.header.image || !c.stream) {
    res.error = kMsgImageOpenFailed;
    return res;
  }
  RecordCursor cursor(*c.stream);
  Record r;
  bool found = false;
  // Stops at the first image frame, so a palette counts only if it comes before it. A broken
  // record also ends the loop and is reported like a missing frame.
  while (!found && cursor.next(r)) {
    if (r.is(kIdPalette)) {
      res.picture.palette.assign(1024, 0);
      std::memcpy(res.picture.palette.data(), r.data.data(), std::min<std::size_t>(r.data.size(), 1024));
      res.hasPalette = true;
    } else if (r.is(kIdImageFrame)) {
      frame = r.data;
      res.frameSize = r.data.size();
      found = true;
    }
  }
  if (!found) {
    res.error = kMsgImageOpenFailed;
    return res;
  }

  const ImageInfo& info = *res.header.image;
  const std::int64_t width = info.width;
  // Negate in 64 bits: a height of -2147483648 has no positive 32-bit counterpart. The product
  // below fits too, since neither factor exceeds 2^31.
  const std::int64_t height = info.height < 0 ? -static_cast<std::int64_t>(info.height) : info.height;
  if (width <= 0 || height <= 0 || width > limits.maxSide || height > limits.maxSide ||
      static_cast<std::uint64_t>(width * height) > limits.maxPixels) {
    res.error = kMsgImageAllocFailed;
    return res;
  }
  if (!losslessSupported(info) || !layoutFor(info, layout)) {
    res.error = kMsgImageUnsupported;
    return res;
  }
  // Describe the picture the load will make (its pixels come with decodeEri).
  res.picture.width = static_cast<std::uint32_t>(width);
  res.picture.height = static_cast<std::uint32_t>(height);
  res.picture.layout = layout;
  res.picture.bottomUp = info.height < 0;
  return res;
}

}  // namespace

EriResult inspectEri(std::span<const std::uint8_t> file, const EriLimits& limits) {
  std::span<const std::uint8_t> frame;
  PixelLayout layout{};
  return readHeaderAndCheck(file, limits, frame, layout);
}

EriResult decodeEri(std::span<const std::uint8_t> file, const EriLimits& limits) {
  std::span<const std::uint8_t> frame;
  PixelLayout layout{};
  EriResult res = readHeaderAndCheck(file, limits, frame, layout);
  if (!res.ok()) return res;
  const ImageInfo& info = *res.header.image;
  // Take the palette out first, because assigning the new picture below replaces the whole struct.
  // bottomUp has to be set again for the same reason, and before decoding, which picks its rows by
  // it.
  std::vector<std::uint8_t> palette = std::move(res.picture.palette);
  try {
    const std::uint32_t height = static_cast<std::uint32_t>(info.height < 0 ? -static_cast<std::int64_t>(info.height)
                                                                             : info.height);
    res.picture = Picture::make(static_cast<std::uint32_t>(info.width), height, layout);
  } catch (const std::bad_alloc&) {
    res.picture = Picture{};
    res.error = kMsgImageAllocFailed;
    return res;
  }
  res.picture.bottomUp = info.height < 0;
  if (bitsPerPixel(layout) == 8) res.picture.palette = std::move(palette);
  bool ok = false;
  try {
    ok = decodeLosslessFrame(info, frame, res.picture);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Running out of memory while decoding ends here too, unlike a failed pixel allocation, which
  // has its own text. Blocks stored before the failure stay in res.picture, so check ok() before
  // using it.
  if (!ok) res.error = kMsgImageDecodeFailed;
  return res;
}

bool decodeLosslessFrame(const ImageInfo& info, std::span<const std::uint8_t> frame, Picture& picture) {
  PixelLayout layout{};
  if (!losslessSupported(info) || !layoutFor(info, layout) || layout != picture.layout) return false;
  const FrameShape shape = frameShape(info);
  const BlockShape block = shape.block;
  const int S = block.side;
  const int C = block.channels;
  const std::size_t N = static_cast<std::size_t>(block.samples());
  if (shape.width != picture.width || shape.height != picture.height) return false;
  // The writes below only clip to width and height, so the buffer has to match those exactly.
  if (picture.stride != static_cast<std::size_t>(picture.width) * (bitsPerPixel(layout) / 8) ||
      picture.pixels.size() != picture.stride * picture.height)
    return false;

  BitReader in(frame);
  const std::uint32_t p = in.bits(8), q = in.bits(8), r = in.bits(8), t = in.bits(8);
  if (!streamHeaderAccepted(p, q, r, t) || in.failed()) return false;
  const int arch = info.architecture;
  if (arch == -16 && r == 1) return false;

  const std::size_t blockCount = static_cast<std::size_t>(shape.blocksAcross) * shape.blocksDown;
  CodeTree opTree;
  FrequencyModel opModel;
  std::vector<std::uint8_t> preRead;
  // With r == 1 the operation codes of all blocks come before the samples; otherwise each sits
  // just before its block's samples. For -1 a code is 4 bits, giving 0xC0 to 0xCF; for -4 it is a
  // whole byte read through the tree.
  if (r == 1 && C >= 3) {
    preRead.resize(blockCount);
    for (auto& op : preRead) {
      op = arch == -1 ? static_cast<std::uint8_t>(0xC0 + in.bits(4)) : static_cast<std::uint8_t>(decodeTreeByte(opTree, in));
      if (in.failed()) return false;
    }
  }
  if (in.bit() != 0 || in.failed()) return false;

  GammaRunDecoder gamma;
  std::unique_ptr<TreeSampleDecoder> trees;
  std::unique_ptr<ModelSampleDecoder> models;
  if (arch == -1) {
    // With r == 1 one gamma state runs through all blocks; with r == 0 the loop restarts it for
    // each block.
    if (r == 1) gamma.restart(in);
  } else if (arch == -4) {
    trees = std::make_unique<TreeSampleDecoder>();
    trees->reset();
  } else {
    models = std::make_unique<ModelSampleDecoder>();
    models->start(in);
  }

  std::vector<std::uint8_t> samples(N), work(N);
  // above holds S * C bytes for each block column and carries over from one block row to the next,
  // while left is cleared at the start of each row. encodeEri starts and clears its buffers the
  // same way; a difference would spoil the blocks that follow.
  std::vector<std::uint8_t> above(static_cast<std::size_t>(shape.blocksAcross) * S * C, 0);
  std::vector<std::uint8_t> left(static_cast<std::size_t>(S) * C);
  const bool grey = (info.formatType & 0xFFFFFF) == 2;
  const int bpp = bitsPerPixel(picture.layout);
  const std::size_t A = static_cast<std::size_t>(S) * S;
  std::size_t index = 0;

  for (std::uint32_t by = 0; by < shape.blocksDown; ++by) {
    std::fill(left.begin(), left.end(), 0);
    for (std::uint32_t bx = 0; bx < shape.blocksAcross; ++bx, ++index) {
      std::uint8_t op = 0;
      if (C < 3) {
        op = grey ? 0xC0 : 0;
      } else if (r == 1) {
        op = preRead[index];
      } else if (arch == -4) {
        op = static_cast<std::uint8_t>(decodeTreeByte(opTree, in));
      } else if (arch == -16) {
        int v = 0;
        // The code comes from the same range decoder as the samples, so it must be read before
        // them.
        if (!models->range().decode(opModel, v)) return false;
        op = static_cast<std::uint8_t>(v);
      } else {
        op = static_cast<std::uint8_t>(0xC0 + in.bits(4));
      }
      bool ok = false;
      if (arch == -1) {
        if (r == 0) gamma.restart(in);
        ok = gamma.decode(in, samples.data(), N);
      } else if (arch == -4) {
        ok = trees->decode(in, samples.data(), N);
      } else {
        ok = models->decode(samples.data(), N);
      }
      if (!ok || in.failed()) return false;

      rebuildBlock(op, samples.data(), work.data(), left.data(), above.data() + static_cast<std::size_t>(bx) * S * C,
                   block);

      // Store the part of the block inside the picture.
      const std::uint32_t x0 = bx * static_cast<std::uint32_t>(S);
      const std::uint32_t y0 = by * static_cast<std::uint32_t>(S);
      // Clip blocks at the right and bottom edges: with S = 8 and a width of 20, the third block
      // starts at 16 and stores 4 columns.
      const std::uint32_t w = std::min<std::uint32_t>(static_cast<std::uint32_t>(S), picture.width - x0);
      const std::uint32_t h = std::min<std::uint32_t>(static_cast<std::uint32_t>(S), picture.height - y0);
      for (std::uint32_t ry = 0; ry < h; ++ry) {
        const std::uint32_t y = y0 + ry;
        const std::uint32_t row = picture.bottomUp ? picture.height - 1 - y : y;
        std::uint8_t* dst = picture.pixels.data() + row * picture.stride + static_cast<std::size_t>(x0) * (bpp / 8);
        // work holds one plane of A = S * S bytes after another, so the next channel of the same
        // pixel lies A bytes further on.
        const std::uint8_t* p0 = work.data() + static_cast<std::size_t>(ry) * S;
        if (bpp == 8) {
          std::memcpy(dst, p0, w);
        } else if (bpp == 16) {
          const std::uint8_t* p1 = p0 + A;
          const std::uint8_t* p2 = p1 + A;
          for (std::uint32_t x = 0; x < w; ++x) {
            // The masks keep a sample above 31 from spilling into the next colour. Planes holding
            // 1, 2 and 3 give 3 << 10 | 2 << 5 | 1 = 0x0C41, stored as 41 0C.
            const std::uint32_t v = (p2[x] & 31u) << 10 | (p1[x] & 31u) << 5 | (p0[x] & 31u);
            dst[2 * x] = static_cast<std::uint8_t>(v);
            dst[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          }
        } else {
          const std::uint8_t* p1 = p0 + A;
          const std::uint8_t* p2 = p1 + A;
          if (picture.layout == PixelLayout::Bgra32) {
            const std::uint8_t* p3 = p2 + A;
            for (std::uint32_t x = 0; x < w; ++x) {
              dst[4 * x] = p0[x];
              dst[4 * x + 1] = p1[x];
              dst[4 * x + 2] = p2[x];
              dst[4 * x + 3] = p3[x];
            }
          } else {
            for (std::uint32_t x = 0; x < w; ++x) {
              dst[4 * x] = p0[x];
              dst[4 * x + 1] = p1[x];
              dst[4 * x + 2] = p2[x];
            }
          }
        }
      }
    }
  }
  return !in.failed();
}

std::vector<std::uint8_t> toBgra(const Picture& picture) {
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  std::vector<std::uint8_t> out(count * 4);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* src = picture.pixels.data() + y * picture.stride;
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * picture.width * 4;
    for (std::uint32_t x = 0; x < picture.width; ++x, dst += 4) {
      switch (picture.layout) {
        case PixelLayout::Indexed8: {
          const std::uint8_t v = src[x];
          // Palette entries are 4 bytes, of which the first three are copied; without a full
          // palette the index itself serves as grey.
          if (picture.palette.size() >= 1024) {
            std::memcpy(dst, &picture.palette[static_cast<std::size_t>(v) * 4], 3);
          } else {
            dst[0] = dst[1] = dst[2] = v;
          }
          dst[3] = 0xFF;
          break;
        }
        case PixelLayout::Grey8:
          dst[0] = dst[1] = dst[2] = src[x];
          dst[3] = 0xFF;
          break;
        case PixelLayout::Rgb555: {
          const std::uint32_t v = src[2 * x] | static_cast<std::uint32_t>(src[2 * x + 1]) << 8;
          // Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248
          // | 7 = 255, and 16 becomes 128 | 4 = 132.
          const auto expand = [](std::uint32_t c) { return static_cast<std::uint8_t>(c << 3 | c >> 2); };
          dst[0] = expand(v & 31);
          dst[1] = expand((v >> 5) & 31);
          dst[2] = expand((v >> 10) & 31);
          dst[3] = 0xFF;
          break;
        }
        case PixelLayout::Bgr32:
          std::memcpy(dst, src + 4 * x, 3);
          dst[3] = 0xFF;
          break;
        case PixelLayout::Bgra32:
          std::memcpy(dst, src + 4 * x, 4);
          break;
      }
    }
  }
  return out;
}

}  // namespace pendulum::media
