/*
 * Encodes a Picture as a complete ERI file in the form decodeEri reads. encodeEri checks its
 * input, describes the picture in an ImageInfo and takes the block layout from it, then works in
 * two passes: the first picks an operation code for each block and turns pixels into samples, the
 * second writes codes and samples as one bit stream. The result is wrapped in a container with the
 * header records. The left and above buffers must go through the same states as in
 * decodeLosslessFrame, and the second pass must write in the order that function reads.
 */
#include "media/eri_encoder.h"

#include <algorithm>
#include <array>
#include <memory>

#include "media/bit_stream.h"
#include "media/code_tree.h"
#include "media/eri_format.h"
#include "media/frequency_model.h"
#include "media/lossless_block.h"
#include "media/sample_code.h"
#include "platform/text.h"

namespace pendulum::media {

namespace {

// Colour operations worth trying: none, and each plane taken from each other plane.
constexpr std::array<std::uint8_t, 10> kColourOps = {0, 5, 6, 7, 9, 10, 11, 13, 14, 15};

// Rough bits per sample, used only to compare operation codes: zeros come nearly free in runs,
// other values cost about what their gamma code would.
std::array<std::uint8_t, 256> makeCostTable() {
  std::array<std::uint8_t, 256> t{};
  for (int v = 1; v < 256; ++v) {
    // Distance to zero modulo 256, so 255 costs the same as 1 and 128 lies farthest away. Entry 0
    // keeps cost 0.
    const int m = std::min(v, 256 - v);
    t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(gammaLength(static_cast<std::uint32_t>(m)) + 1);
  }
  return t;
}

// The FF FE in front makes decodeHeaderText read UTF-16 instead of CP932. Units go low byte first
// and no terminator is added; a NUL inside the text would cut it there on reading.
std::vector<std::uint8_t> headerText(const std::string& utf8) {
  std::u16string units = text::utf8ToUtf16(utf8);
  std::vector<std::uint8_t> out = {0xFF, 0xFE};
  for (char16_t u : units) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

// Copies block (bx, by) into plane-major form, repeating the last column and row of the picture
// into the part of the block outside it so that the differences there come out as zeros.
void gatherBlock(const Picture& pic, const FrameShape& shape, bool bottomUp, std::uint32_t bx, std::uint32_t by,
                 std::uint8_t* out) {
  const int S = shape.block.side;
  const int C = shape.block.channels;
  const std::size_t A = static_cast<std::size_t>(S) * S;
  for (int ry = 0; ry < S; ++ry) {
    // Clamped to the last row, as x is to the last column: with S = 8 and a width of 20, the block
    // at bx = 2 asks for columns 16 to 23 and gets column 19 for the last four.
    const std::uint32_t y = std::min(by * static_cast<std::uint32_t>(S) + static_cast<std::uint32_t>(ry), pic.height - 1);
    const std::uint32_t row = bottomUp ? pic.height - 1 - y : y;
    const std::uint8_t* src = pic.pixels.data() + row * pic.stride;
    for (int rx = 0; rx < S; ++rx) {
      const std::uint32_t x = std::min(bx * static_cast<std::uint32_t>(S) + static_cast<std::uint32_t>(rx), pic.width - 1);
      const std::size_t at = static_cast<std::size_t>(ry) * S + static_cast<std::size_t>(rx);
      switch (pic.layout) {
        case PixelLayout::Indexed8:
        case PixelLayout::Grey8:
          out[at] = src[x];
          break;
        case PixelLayout::Rgb555: {
          const std::uint32_t v = src[2 * x] | static_cast<std::uint32_t>(src[2 * x + 1]) << 8;
          out[at] = static_cast<std::uint8_t>(v & 31);
          out[A + at] = static_cast<std::uint8_t>((v >> 5) & 31);
          out[2 * A + at] = static_cast<std::uint8_t>((v >> 10) & 31);
          break;
        }
        case PixelLayout::Bgr32:
        case PixelLayout::Bgra32:
          for (int p = 0; p < C; ++p) out[static_cast<std::size_t>(p) * A + at] = src[4 * x + static_cast<std::uint32_t>(p)];
          break;
      }
    }
  }
}

}  // namespace

std::vector<std::uint8_t> encodeEri(const Picture& pic, const EriEncodeOptions& o) {
  if (o.architecture != -1 && o.architecture != -4 && o.architecture != -16)
    throw EriEncodeError("architecture must be -1, -4 or -16");
  if (o.blockingDegree < 1 || o.blockingDegree > static_cast<int>(kMaxBlockingDegree))
    throw EriEncodeError("blocking degree must be 1 to 8");
  if (pic.width == 0 || pic.height == 0 || pic.width > 16384 || pic.height > 16384)
    throw EriEncodeError("picture sides must be 1 to 16384 pixels");
  const std::size_t bytesPerPixel = static_cast<std::size_t>(bitsPerPixel(pic.layout) / 8);
  // gatherBlock indexes the pixels without checks of its own, so the buffer must match exactly.
  // Zero sides are refused above because it clamps to height - 1 and width - 1.
  if (pic.stride != pic.width * bytesPerPixel || pic.pixels.size() != pic.stride * pic.height)
    throw EriEncodeError("picture buffer does not match its size");

  ImageInfo info;
  info.version = 0x00020100;
  info.transformation = kLosslessTransformation;
  info.architecture = o.architecture;
  switch (pic.layout) {
    case PixelLayout::Indexed8:
      info.formatType = kFormatColour;
      info.bitsPerPixel = 8;
      break;
    case PixelLayout::Grey8:
      info.formatType = kFormatGrey;
      info.bitsPerPixel = 8;
      break;
    case PixelLayout::Rgb555:
      info.formatType = kFormatColour;
      info.bitsPerPixel = 16;
      break;
    case PixelLayout::Bgr32:
      info.formatType = kFormatColour;
      info.bitsPerPixel = 24;
      break;
    case PixelLayout::Bgra32:
      info.formatType = kFormatColourWithAlpha;
      info.bitsPerPixel = 32;
      break;
  }
  info.width = static_cast<std::int32_t>(pic.width);
  info.height = o.bottomUp ? -static_cast<std::int32_t>(pic.height) : static_cast<std::int32_t>(pic.height);
  info.blockingDegree = static_cast<std::uint32_t>(o.blockingDegree);

  const FrameShape shape = frameShape(info);
  const BlockShape block = shape.block;
  const int S = block.side;
  const int C = block.channels;
  const std::size_t N = static_cast<std::size_t>(block.samples());
  const std::size_t blockCount = static_cast<std::size_t>(shape.blocksAcross) * shape.blocksDown;
  const int arch = o.architecture;
  // decodeLosslessFrame refuses r == 1 for -16, so the option has no effect there.
  const std::uint32_t r = o.preReadOpCodes && arch != -16 ? 1 : 0;
  const bool grey = pic.layout == PixelLayout::Grey8;

  // Pass 1: choose each block's operation code and compute the samples the decoder will read.
  static const std::array<std::uint8_t, 256> cost = makeCostTable();
  // Samples of all blocks are kept for the second pass, because with r == 1 the codes of all
  // blocks are written before the first sample.
  std::vector<std::uint8_t> samples(blockCount * N);
  std::vector<std::uint8_t> ops(blockCount);
  std::vector<std::uint8_t> above(static_cast<std::size_t>(shape.blocksAcross) * S * C, 0);
  std::vector<std::uint8_t> left(static_cast<std::size_t>(S) * C);
  std::vector<std::uint8_t> pixels(N), scratch(N), trial(N);
  std::vector<std::uint8_t> trialLeft(left.size()), trialAbove(static_cast<std::size_t>(S) * C);
  std::size_t index = 0;
  for (std::uint32_t by = 0; by < shape.blocksDown; ++by) {
    std::fill(left.begin(), left.end(), 0);
    for (std::uint32_t bx = 0; bx < shape.blocksAcross; ++bx, ++index) {
      gatherBlock(pic, shape, o.bottomUp, bx, by, pixels.data());
      std::uint8_t* aboveHere = above.data() + static_cast<std::size_t>(bx) * S * C;
      std::uint8_t op = grey ? 0xC0 : 0;
      if (C >= 3) {
        std::uint64_t best = ~std::uint64_t{0};
        for (std::uint8_t colour : kColourOps) {
          // The high bits are fixed because -1 writes only the low 4 and the decoder adds 0xC0
          // back: 0xC5 is stored as 5.
          const std::uint8_t candidate = static_cast<std::uint8_t>(0xC0 | colour);
          // Each trial works on copies, since unbuildBlock takes both edge buffers as writable;
          // only the final call with the chosen code may touch the real ones.
          trialLeft = left;
          std::copy_n(aboveHere, trialAbove.size(), trialAbove.begin());
          unbuildBlock(candidate, pixels.data(), trial.data(), trialLeft.data(), trialAbove.data(), block,
                       scratch.data());
          std::uint64_t c = 0;
          for (std::uint8_t v : trial) c += cost[v];
          // Strictly less, so on a tie the earlier entry of kColourOps stays.
          if (c < best) {
            best = c;
            op = candidate;
          }
        }
      }
      ops[index] = op;
      // Runs on the real edge buffers, so that the next block and the row below start from the
      // state the decoder will have there.
      unbuildBlock(op, pixels.data(), samples.data() + index * N, left.data(), aboveHere, block, scratch.data());
    }
  }

  // Pass 2: write the stream.
  BitWriter w;
  w.bits(arch == -1 ? 1 : arch == -4 ? 8 : 16, 8);
  w.bits(0, 8);
  w.bits(r, 8);
  w.bits(arch == -1 ? 0 : 8, 8);
  CodeTree opTree;
  FrequencyModel opModel;
  if (r == 1 && C >= 3) {
    for (std::uint8_t op : ops) {
      if (arch == -1) {
        w.bits(op & 15u, 4);
      } else {
        encodeTreeByte(opTree, w, op);
      }
    }
  }
  // decodeLosslessFrame fails unless this bit is 0; it comes after any codes written up front and
  // before the first sample.
  w.bit(0);

  const std::span<const std::uint8_t> all(samples);
  GammaRunEncoder gamma;
  std::unique_ptr<TreeSampleEncoder> trees;
  std::unique_ptr<ModelSampleEncoder> models;
  if (arch == -1) {
    if (r == 1) gamma.restart(w, all, 0);
  } else if (arch == -4) {
    trees = std::make_unique<TreeSampleEncoder>();
    trees->reset();
  } else {
    models = std::make_unique<ModelSampleEncoder>();
    models->start(w);
  }
  for (std::size_t i = 0; i < blockCount; ++i) {
    const std::size_t begin = i * N;
    const std::size_t end = begin + N;
    if (C >= 3 && r == 0) {
      if (arch == -4) {
        encodeTreeByte(opTree, w, ops[i]);
      } else if (arch == -16) {
        models->range().encode(opModel, ops[i]);
      } else {
        w.bits(ops[i] & 15u, 4);
      }
    }
    if (arch == -1) {
      if (r == 0) {
        // The decoder restarts for this block, so the encoder is shown only this block's samples
        // and no run can reach past them. With r == 1 the whole array is one sequence.
        const auto one = all.subspan(begin, N);
        gamma.restart(w, one, 0);
        gamma.encode(w, one, 0, N);
      } else {
        gamma.encode(w, all, begin, end);
      }
    } else if (arch == -4) {
      trees->encode(w, all, begin, end);
    } else {
      models->encode(all, begin, end);
    }
  }
  // Has to run before w.finish() takes the bytes, because this encoder writes through the w it was
  // given in start().
  if (models) models->finish();
  const std::vector<std::uint8_t> frame = w.finish();

  ContainerWriter file("ERI image file");
  file.begin(kIdHeader);
  // 20 bytes is the least readContainer accepts for this record; only the version is set and the
  // rest stays zero. It must come before the image info, because the reader looks for it first and
  // doesn't go back.
  std::array<std::uint8_t, 20> fileHeader{};
  putU32(fileHeader.data(), kMaxFileVersion);
  file.record(kIdFileHeader, fileHeader);
  const auto infoBytes = info.serialize();
  file.record(kIdImageInfo, infoBytes);
  if (!o.copyright.empty()) file.record(kIdCopyright, headerText(o.copyright));
  if (!o.description.empty()) file.record(kIdDescription, headerText(o.description));
  file.end();
  file.begin(kIdStream);
  // The palette must precede the frame, where the reader stops looking. An indexed picture with
  // fewer than 1024 palette bytes is written without one, and toBgra then shows its indices as
  // grey.
  if (pic.layout == PixelLayout::Indexed8 && pic.palette.size() >= 1024)
    file.record(kIdPalette, std::span<const std::uint8_t>(pic.palette.data(), 1024));
  file.record(kIdImageFrame, frame);
  file.end();
  return file.finish();
}

}  // namespace pendulum::media
