/*
 * Supplies two kinds of input for the media tests: container bytes assembled from header values
 * and already coded data, and raw pictures and sound. losslessInfo and losslessSound fill header
 * structs that a test may alter before eriFile or mioFile serializes them; no value is checked on
 * the way, so malformed files can be built too. testPicture and testSound each seed their own Rng,
 * so calls share no state and equal arguments give equal content.
 */
#pragma once
// Builders for hand-made ERI and MIO files and deterministic test pictures and sounds.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/bit_stream.h"
#include "media/container.h"
#include "media/eri.h"
#include "media/mio.h"

namespace pendulum::media::testing {

inline ImageInfo losslessInfo(std::uint32_t formatType, std::uint32_t bpp, std::int32_t width, std::int32_t height,
                              std::int32_t arch, std::uint32_t degree) {
  ImageInfo i;
  i.version = 0x00020100;
  i.transformation = kLosslessTransformation;
  i.architecture = arch;
  i.formatType = formatType;
  i.width = width;
  i.height = height;
  i.bitsPerPixel = bpp;
  i.blockingDegree = degree;
  return i;
}

// A picture file with the given header and "ImageFrm" data.
inline std::vector<std::uint8_t> eriFile(const ImageInfo& info, std::span<const std::uint8_t> frame,
                                         const std::vector<std::uint8_t>* palette = nullptr) {
  ContainerWriter w("test");
  w.begin(kIdHeader);
  // The first four bytes are 0x00020100 in little-endian order, the number losslessInfo puts in
  // version; the other 16 are zero.
  std::uint8_t fileHeader[20] = {0x00, 0x01, 0x02, 0x00};
  w.record(kIdFileHeader, fileHeader);
  const auto bytes = info.serialize();
  w.record(kIdImageInfo, bytes);
  w.end();
  w.begin(kIdStream);
  if (palette) w.record(kIdPalette, *palette);
  w.record(kIdImageFrame, frame);
  w.end();
  return w.finish();
}

// samples counts per channel: a stereo sound of 3 holds 6 values.
inline SoundInfo losslessSound(std::uint32_t channels, std::uint32_t bits, std::uint32_t samples) {
  SoundInfo s;
  s.version = 0x00020100;
  s.transformation = kLosslessTransformation;
  s.architecture = -4;
  s.channels = channels;
  s.sampleRate = 44100;
  s.sampleCount = samples;
  s.bitsPerSample = bits;
  return s;
}

// samples is written as given and never compared with coded, so a test can claim 100 samples over
// data for 4. Without restart, a block relies on decoder state left by the block before it.
struct CodedBlock {
  bool restart = true;
  std::uint32_t samples = 0;
  std::vector<std::uint8_t> coded;
};

inline std::vector<std::uint8_t> mioFile(const SoundInfo& info, const std::vector<CodedBlock>& blocks,
                                         std::optional<std::string> description = std::nullopt) {
  ContainerWriter w("test");
  w.begin(kIdHeader);
  std::uint8_t fileHeader[20] = {0x00, 0x01, 0x02, 0x00};
  w.record(kIdFileHeader, fileHeader);
  const auto bytes = info.serialize();
  w.record(kIdSoundInfo, bytes);
  if (description)
    w.record(kIdDescription, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(description->data()),
                                                           description->size()));
  w.end();
  w.begin(kIdStream);
  for (const auto& b : blocks) {
    // Eight header bytes precede the coded data: the restart flag in byte 1, the sample count in
    // bytes 4 to 7, the rest zero.
    std::vector<std::uint8_t> rec(8, 0);
    rec[1] = b.restart ? 1 : 0;
    putU32(&rec[4], b.samples);
    rec.insert(rec.end(), b.coded.begin(), b.coded.end());
    w.record(kIdSoundStream, rec);
  }
  w.end();
  return w.finish();
}

// Small deterministic generator (xorshift), so test data is the same on every run.
struct Rng {
  // Must not be 0: xorshift maps 0 to itself, so next() would return 0 forever.
  std::uint32_t s = 0x12345678;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // n must not be 0; results run from 0 to n - 1.
  std::uint32_t below(std::uint32_t n) { return next() % n; }
};

// A picture with flat areas, gradients, hard edges and noise, in any layout.
inline Picture testPicture(std::uint32_t width, std::uint32_t height, PixelLayout layout, std::uint32_t seed = 1) {
  Picture p = Picture::make(width, height, layout);
  // The + 1 gives seed 0 the state 1 instead of the stuck state 0.
  Rng rng{seed * 2654435761u + 1};
  const int bytes = bitsPerPixel(layout) / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* px = p.pixels.data() + y * p.stride + x * static_cast<std::uint32_t>(bytes);
      // Tiles of 16 x 16 cycle flat, gradient, noisy along both axes, so a picture no larger than
      // 16 x 16 is entirely flat.
      const bool flat = (x / 16 + y / 16) % 3 == 0;
      const bool noisy = (x / 16 + y / 16) % 3 == 2;
      std::uint32_t base = flat ? 40 : (x * 3 + y * 2);
      std::uint32_t noise = noisy ? rng.below(64) : 0;
      std::uint32_t v = (base + noise) & 0xFF;
      switch (layout) {
        case PixelLayout::Indexed8:
        case PixelLayout::Grey8:
          px[0] = static_cast<std::uint8_t>(v);
          break;
        case PixelLayout::Rgb555: {
          // Five bits per channel, top bit clear: v = 40 at x = 0, y = 0 gives 5 << 10 | 5 << 5 =
          // 0x14A0, stored as A0 14.
          std::uint32_t w = ((v >> 3) << 10) | (((v + x) >> 3 & 31) << 5) | ((y >> 2) & 31);
          px[0] = static_cast<std::uint8_t>(w);
          px[1] = static_cast<std::uint8_t>(w >> 8);
          break;
        }
        case PixelLayout::Bgr32:
          px[0] = static_cast<std::uint8_t>(v);
          px[1] = static_cast<std::uint8_t>(v + x);
          px[2] = static_cast<std::uint8_t>(v ^ y);
          break;
        case PixelLayout::Bgra32:
          px[0] = static_cast<std::uint8_t>(v);
          px[1] = static_cast<std::uint8_t>(v + x);
          px[2] = static_cast<std::uint8_t>(v ^ y);
          // Noisy pixels draw a second random number here, so their noise differs from other
          // layouts with the same seed.
          px[3] = static_cast<std::uint8_t>(flat ? 0 : noisy ? rng.below(256) : 255);
          break;
      }
    }
  }
  if (layout == PixelLayout::Indexed8) {
    p.palette.resize(1024);
    for (int i = 0; i < 256; ++i) {
      p.palette[static_cast<std::size_t>(i) * 4] = static_cast<std::uint8_t>(i);
      p.palette[static_cast<std::size_t>(i) * 4 + 1] = static_cast<std::uint8_t>(255 - i);
      // Wraps at 256: entry 40 stores 280 - 256 = 24.
      p.palette[static_cast<std::size_t>(i) * 4 + 2] = static_cast<std::uint8_t>(i * 7);
    }
  }
  return p;
}

// Interleaved PCM with silence, a tone and noise.
inline Pcm testSound(std::uint32_t channels, std::uint32_t bits, std::uint32_t frames, std::uint32_t seed = 1) {
  Pcm pcm;
  pcm.channels = channels;
  pcm.bitsPerSample = bits;
  pcm.sampleRate = 22050;
  pcm.bytes.resize(static_cast<std::size_t>(frames) * channels * (bits / 8));
  Rng rng{seed * 2654435761u + 7};
  for (std::uint32_t j = 0; j < frames; ++j) {
    for (std::uint32_t c = 0; c < channels; ++c) {
      // Phases last 1000 frames, so a sound of up to 1000 frames is pure silence.
      const std::uint32_t phase = (j / 1000) % 3;  // 0: silence, 1: saw tone, 2: noise
      std::int32_t v = 0;
      // The step per frame is 291 for channel 0 and 388 for channel 1, so swapped channels show up
      // in comparisons.
      if (phase == 1) v = static_cast<std::int32_t>((j * (c + 3) * 97) % 20000) - 10000;
      if (phase == 2) v = static_cast<std::int32_t>(rng.below(65536)) - 32768;
      const std::size_t at = (static_cast<std::size_t>(j) * channels + c) * (bits / 8);
      if (bits == 8) {
        // 8-bit samples are unsigned around 128: v = -10000 shifts to -40 and is stored as 88.
        pcm.bytes[at] = static_cast<std::uint8_t>(phase == 0 ? 0x80 : (v >> 8) + 128);
      } else {
        // Low byte first; bits other than 8 always write two bytes here.
        pcm.bytes[at] = static_cast<std::uint8_t>(v);
        pcm.bytes[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> 8);
      }
    }
  }
  return pcm;
}

}  // namespace pendulum::media::testing
