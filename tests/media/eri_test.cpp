/*
 * Checks the picture decoder from three sides: pictures run through encodeEri and back, frames
 * written bit by bit with known samples, and headers or frames that must be refused. Hand-made
 * frames come from a BitWriter and are wrapped by eriFile with an ImageInfo that has to describe
 * the same size, architecture and block degree. Their samples are mostly differences, which the
 * decoder sums along each row and then down each column, so a block of ones turns into the product
 * of its one-based positions. A last test covers toBgra, the conversion of each pixel layout to 32
 * bits.
 */
#include "media/eri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/eri_encoder.h"
#include "media/messages.h"
#include "media_test_util.h"

namespace pendulum::media {
namespace {

using testing::eriFile;
using testing::losslessInfo;
using testing::testPicture;

// The switch has no default label, so a compiler that warns about unhandled enum values can point
// here when a layout is added.
const char* layoutName(PixelLayout l) {
  switch (l) {
    case PixelLayout::Indexed8: return "indexed8";
    case PixelLayout::Grey8: return "grey8";
    case PixelLayout::Rgb555: return "rgb555";
    case PixelLayout::Bgr32: return "bgr32";
    case PixelLayout::Bgra32: return "bgra32";
  }
  return "?";
}

// ---- round trips ----

TEST(EriRoundTrip, EveryArchitectureAndLayoutGivesBackThePixels) {
  struct Size {
    // 1 x 1 is smaller than every block side used, 37 x 21 is a multiple of none of them, and 64 x
    // 32 is a multiple of all four (2, 4, 8 and 16).
    std::uint32_t w, h;
  };
  // Sides that are and are not multiples of the block side, down to a single pixel.
  const Size sizes[] = {{1, 1}, {37, 21}, {64, 32}};
  const PixelLayout layouts[] = {PixelLayout::Indexed8, PixelLayout::Grey8, PixelLayout::Rgb555, PixelLayout::Bgr32,
                                 PixelLayout::Bgra32};
  int seed = 0;
  for (int arch : {-1, -4, -16}) {
    for (PixelLayout layout : layouts) {
      for (Size size : sizes) {
        for (bool bottomUp : {false, true}) {
          for (bool preRead : {false, true}) {
            // Taken before seed is raised below. The two flags make four rounds per size, one full
            // cycle of the degree, so each degree goes with one flag pair: 1 with neither, 2 with
            // pre-read only, 3 with bottom-up only, 4 with both.
            const int degree = 1 + (seed % 4);  // 2 to 16 pixel blocks
            SCOPED_TRACE(std::string(layoutName(layout)) + " arch " + std::to_string(arch) + " " +
                         std::to_string(size.w) + "x" + std::to_string(size.h) + " degree " + std::to_string(degree) +
                         (bottomUp ? " bottom-up" : "") + (preRead ? " pre-read" : ""));
            Picture src = testPicture(size.w, size.h, layout, static_cast<std::uint32_t>(++seed));
            EriEncodeOptions o;
            o.architecture = arch;
            o.blockingDegree = degree;
            o.bottomUp = bottomUp;
            o.preReadOpCodes = preRead;
            auto file = encodeEri(src, o);
            EriResult r = decodeEri(file);
            ASSERT_TRUE(r.ok()) << r.error;
            ASSERT_TRUE(r.header.image.has_value());
            EXPECT_EQ(r.header.image->height < 0, bottomUp);
            EXPECT_EQ(r.picture.bottomUp, bottomUp);
            EXPECT_EQ(r.picture.layout, layout);
            EXPECT_EQ(r.picture.width, size.w);
            EXPECT_EQ(r.picture.height, size.h);
            // Buffers are compared as stored, for bottom-up files too. For Bgr32 this needs 0xFF
            // in the fourth byte of each source pixel, since the file does not store that byte and
            // the decoder fills it with 0xFF.
            EXPECT_EQ(r.picture.pixels, src.pixels);
            EXPECT_EQ(r.picture.palette, src.palette);
          }
        }
      }
    }
  }
}

TEST(EriRoundTrip, LargePicturesPassTreeRebuildsAndModelHalvings) {
  // 320 x 200 x 4 channels: enough samples for every adaptive structure to rebuild or halve.
  Picture src = testPicture(320, 200, PixelLayout::Bgra32, 77);
  for (int arch : {-1, -4, -16}) {
    // Block sides of 8, 16 and 256. At 256 the picture is two blocks wide and one high, and both
    // are cut: the first at row 200, the second also at column 64.
    for (int degree : {3, 4, 8}) {
      SCOPED_TRACE("arch " + std::to_string(arch) + " degree " + std::to_string(degree));
      EriEncodeOptions o;
      o.architecture = arch;
      o.blockingDegree = degree;
      auto file = encodeEri(src, o);
      // Equal pixels alone would not show that the coding adapts to the picture; the file must
      // also be smaller than the 256000 bytes of raw pixels.
      EXPECT_LT(file.size(), src.pixels.size());
      EriResult r = decodeEri(file);
      ASSERT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.picture.pixels, src.pixels);
    }
  }
}

TEST(EriRoundTrip, TwentyFourBitPictureLoadsOpaqueIntoThirtyTwoBits) {
  Picture src = testPicture(19, 9, PixelLayout::Bgr32, 3);
  // Clears the fourth byte of each pixel, so an 0xFF found there after decoding must come from the
  // decoder and not from the source.
  for (std::size_t i = 3; i < src.pixels.size(); i += 4) src.pixels[i] = 0x00;  // not stored in a 24-bit file
  auto file = encodeEri(src, {});
  EriResult r = decodeEri(file);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.header.image->bitsPerPixel, 24u);
  EXPECT_EQ(bitsPerPixel(r.picture.layout), 32);
  EXPECT_FALSE(r.picture.hasAlpha());
  for (std::size_t i = 0; i < r.picture.pixels.size(); ++i) {
    if (i % 4 == 3) {
      ASSERT_EQ(r.picture.pixels[i], 0xFF) << i;
    } else {
      ASSERT_EQ(r.picture.pixels[i], src.pixels[i]) << i;
    }
  }
}

TEST(EriEncoder, RefusesWhatTheFormatCannotCarry) {
  Picture p = testPicture(4, 4, PixelLayout::Grey8);
  EriEncodeOptions o;
  o.architecture = -2;
  EXPECT_THROW(encodeEri(p, o), EriEncodeError);
  // Resets the architecture, so that from here on only the block degree is wrong. 0 and 9 lie just
  // outside the degrees 1 to 8 that the round trips use.
  o = {};
  o.blockingDegree = 0;
  EXPECT_THROW(encodeEri(p, o), EriEncodeError);
  o.blockingDegree = 9;
  EXPECT_THROW(encodeEri(p, o), EriEncodeError);
  // Leaves 15 bytes for a 4 x 4 grey picture: the buffer must match the stated size.
  p.pixels.pop_back();
  EXPECT_THROW(encodeEri(p, {}), EriEncodeError);
}

// ---- hand-made streams ----

void streamHeader(BitWriter& w, int p, int q, int r, int t) {
  w.bits(static_cast<std::uint32_t>(p), 8);
  w.bits(static_cast<std::uint32_t>(q), 8);
  w.bits(static_cast<std::uint32_t>(r), 8);
  w.bits(static_cast<std::uint32_t>(t), 8);
}

// A value run of `n` samples of 1: kind bit 1, the run length, then sign 0 and gamma 1 each.
void onesBlock(BitWriter& w, std::uint32_t n) {
  w.bit(1);
  w.gamma(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    w.bit(0);
    w.gamma(1);
  }
}

TEST(EriHandMade, BitAfterStreamHeaderMustBeZero) {
  BitWriter w;
  streamHeader(w, 1, 0, 0, 0);
  w.bit(1);
  w.bits(0, 31);
  auto frame = w.finish();
  EriResult r = decodeEri(eriFile(losslessInfo(2, 8, 8, 8, -1, 3), frame));
  EXPECT_EQ(r.error, kMsgImageDecodeFailed);
}

TEST(EriHandMade, StreamHeaderAcceptance) {
  // In these cases the second byte has to be 0, the last byte is 0 beside a first byte of 1 and 8
  // beside 8 or 16, and a third byte of 1 is taken only with the 1, 0, 1, 0 form, and not for
  // architecture -16.
  struct Case {
    int p, q, r, t;
    int arch;
    bool accepted;
  } cases[] = {
      {1, 0, 0, 0, -1, true},   {8, 0, 0, 8, -1, true},   {16, 0, 0, 8, -1, true},  {1, 0, 1, 0, -1, true},
      {1, 1, 0, 0, -1, false},  {1, 0, 2, 0, -1, false},  {1, 0, 0, 8, -1, false},  {16, 0, 1, 8, -1, false},
      {8, 0, 0, 0, -1, false},  {4, 0, 0, 8, -1, false},  {1, 0, 1, 0, -16, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + "," + std::to_string(c.q) + "," + std::to_string(c.r) + "," +
                 std::to_string(c.t) + " arch " + std::to_string(c.arch));
    // A 2 x 2 grey picture of zeros in whatever code the architecture uses.
    BitWriter w;
    streamHeader(w, c.p, c.q, c.r, c.t);
    w.bit(0);
    if (c.arch == -1) {
      w.bit(0);  // kind: zeros (restart, once for r = 1 or for the only block)
      // At degree 1 the 2 x 2 picture is a single block, so one run of 4 zeros is the whole body.
      // All cases of architecture -1 share it, which leaves the four header bytes as the only
      // cause of a refusal.
      w.gamma(4);
    }
    w.bits(0, 32);
    auto frame = w.finish();
    EriResult r = decodeEri(eriFile(losslessInfo(2, 8, 2, 2, c.arch, 1), frame));
    if (c.accepted) {
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.picture.pixels, std::vector<std::uint8_t>(4, 0));
    } else {
      EXPECT_EQ(r.error, kMsgImageDecodeFailed);
    }
  }
}

TEST(EriHandMade, AllZeroGammaBlockThenOnesBlock) {
  // Two grey blocks: kind 0 with a run of N = 64 gives a block of zeros; the second block's
  // samples are all 1 and its left store comes from the zero block.
  BitWriter w;
  streamHeader(w, 1, 0, 0, 0);
  w.bit(0);
  w.bit(0);
  w.gamma(64);
  onesBlock(w, 64);
  auto frame = w.finish();
  EriResult r = decodeEri(eriFile(losslessInfo(2, 8, 16, 8, -1, 3), frame));
  ASSERT_TRUE(r.ok()) << r.error;
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(r.picture.pixels[y * 16 + x], 0);
      // Counting starts again at 1 because the zero block leaves row sums of 0. Had the first
      // block been ones too, the factor would be x + 9.
      EXPECT_EQ(r.picture.pixels[y * 16 + 8 + x], (x + 1) * (y + 1) % 256);
    }
  }
}

TEST(EriHandMade, OnesInTheCornerBlockBecomeProductOfPositions) {
  BitWriter w;
  streamHeader(w, 1, 0, 0, 0);
  w.bit(0);
  onesBlock(w, 64);
  // A row of ones sums to 1, 2, ... 8, and adding the rows downwards multiplies by y + 1: the
  // pixel at x = 2, y = 3 is 3 * 4 = 12.
  auto frame = w.finish();
  EriResult r = decodeEri(eriFile(losslessInfo(2, 8, 8, 8, -1, 3), frame));
  ASSERT_TRUE(r.ok()) << r.error;
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(r.picture.pixels[y * 8 + x], (x + 1) * (y + 1) % 256);
}

TEST(EriHandMade, HundredPixelWideRowCutsItsLastBlock) {
  // 13 blocks of ones across a 100 x 8 picture: the left store carries the row sums from block to
  // block, so the picture is (x + 1)(y + 1) everywhere, and the last block writes only columns
  // 96 to 99 (the buffer is exactly 100 wide; the sanitizer build checks nothing spills).
  BitWriter w;
  streamHeader(w, 1, 0, 0, 0);
  w.bit(0);
  // The cut block still takes all its 64 samples from the stream: 13 * 64 = 832 samples for 800
  // pixels. Writing fewer would leave the decoder short of data.
  for (int b = 0; b < 13; ++b) onesBlock(w, 64);
  auto frame = w.finish();
  EriResult r = decodeEri(eriFile(losslessInfo(2, 8, 100, 8, -1, 3), frame));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.picture.pixels.size(), 800u);
  // The products pass 255 here, so sums must wrap as bytes: the last pixel is 100 * 8 = 800,
  // stored as 800 - 3 * 256 = 32.
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 100; ++x) ASSERT_EQ(r.picture.pixels[y * 100 + x], (x + 1) * (y + 1) % 256);
}

TEST(EriHandMade, NegativeHeightFillsRowsFromTheBottom) {
  BitWriter w;
  streamHeader(w, 1, 0, 0, 0);
  w.bit(0);
  // A full block of 64 samples, although only 5 of its 8 rows are kept.
  onesBlock(w, 64);
  auto frame = w.finish();
  EriResult r = decodeEri(eriFile(losslessInfo(2, 8, 8, -5, -1, 3), frame));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.picture.bottomUp);
  // The sign of the header height turns into the bottomUp flag; the picture's own height is
  // positive.
  ASSERT_EQ(r.picture.height, 5u);
  // Decoded row y (value (x+1)(y+1)) lands in buffer row 4 - y; decoded rows 5-7 are cut.
  for (std::uint32_t y = 0; y < 5; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(r.picture.pixels[(4 - y) * 8 + x], (x + 1) * (y + 1));
}

TEST(EriHandMade, ColourBlocksWithAndWithoutPreReadCodes) {
  // 16 x 8, 24 bits, two 8 x 8 blocks of 3 planes (192 samples each).
  const ImageInfo info = losslessInfo(1, 24, 16, 8, -1, 3);
  // Without pre-read codes: each block has its own 4-bit code and kind bit.
  {
    BitWriter w;
    streamHeader(w, 1, 0, 0, 0);
    w.bit(0);
    for (int b = 0; b < 2; ++b) {
      w.bits(0, 4);  // 0xC0
      w.bit(0);
      // 192 is 3 planes of 64 samples, so one run covers the whole block and the next block begins
      // with its own code and kind bit.
      w.gamma(192);
    }
    auto frame = w.finish();
    EriResult r = decodeEri(eriFile(info, frame));
    ASSERT_TRUE(r.ok()) << r.error;
    for (std::size_t i = 0; i < r.picture.pixels.size(); ++i) EXPECT_EQ(r.picture.pixels[i], i % 4 == 3 ? 0xFF : 0);
  }
  // With pre-read codes: both codes first, then one kind bit, and a zero run of 200 that runs
  // from the first block 8 samples into the second (its plane 0, row 0), then ones.
  {
    BitWriter w;
    streamHeader(w, 1, 0, 1, 0);
    w.bits(0, 4);  // block 0: 0xC0
    w.bits(0, 4);  // block 1: 0xC0
    // The two codes, the bit that must be 0 and the single kind bit make ten zero bits in a row.
    w.bit(0);
    w.bit(0);
    w.gamma(200);
    // No kind bit here: a value run follows a zero run by itself. Its length is what is left of
    // the two blocks, 2 * 192 - 200 = 184.
    w.gamma(184);
    for (int i = 0; i < 184; ++i) {
      w.bit(0);
      w.gamma(1);
    }
    auto frame = w.finish();
    EriResult r = decodeEri(eriFile(info, frame));
    ASSERT_TRUE(r.ok()) << r.error;
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        const std::uint8_t* first = &r.picture.pixels[(y * 16 + x) * 4];
        const std::uint8_t* second = &r.picture.pixels[(y * 16 + 8 + x) * 4];
        EXPECT_EQ(first[0] | first[1] | first[2], 0);
        // Only this plane lost its first row of ones, so it lags the others by one row: at x = 7,
        // y = 7 it holds 56 where green and red hold 64. This also shows that code 0xC0 adds no
        // plane to another.
        EXPECT_EQ(second[0], y * (x + 1));        // blue: plane 0, first row of samples zero
        EXPECT_EQ(second[1], (y + 1) * (x + 1));  // green
        EXPECT_EQ(second[2], (y + 1) * (x + 1));  // red
      }
    }
  }
}

TEST(EriHandMade, TreeArchitectureReadsFirstSampleByEscape) {
  // 2 x 2 grey, architecture -4: 5 escaped from the empty tree 0, 5 escaped from the empty tree
  // 5, then 5 twice from tree 5 (bit 0, then bit 1 once the leaf has passed the escape leaf).
  BitWriter w;
  // The tree for a sample is picked by the sample before it, and the first one uses tree 0. An
  // empty tree reads no code bits, so each of the first two samples is just its 8 escaped bits.
  streamHeader(w, 8, 0, 0, 8);
  w.bit(0);
  w.bits(5, 8);
  w.bits(5, 8);
  w.bit(0);
  w.bit(1);
  auto frame = w.finish();
  EriResult r = decodeEri(eriFile(losslessInfo(2, 8, 2, 2, -4, 1), frame));
  ASSERT_TRUE(r.ok()) << r.error;
  // All four samples are 5. Each row sums to 5, 10, and adding the first row to the second gives
  // 10, 20.
  EXPECT_EQ(r.picture.pixels, (std::vector<std::uint8_t>{5, 10, 10, 20}));
}

TEST(EriHandMade, PaletteIsCopiedIntoTheEightBitPicture) {
  std::vector<std::uint8_t> palette(1024);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 3);
  BitWriter w;
  streamHeader(w, 1, 0, 0, 0);
  w.bit(0);
  // Summed as differences, these samples would come out as 1, 3, 4, 10; a palette index has to be
  // stored as it is.
  w.bit(1);  // value run of 4: 1, 2, 3, 4 (palette pictures use no differences)
  w.gamma(4);
  for (std::uint32_t v = 1; v <= 4; ++v) {
    w.bit(0);
    w.gamma(v);
  }
  auto frame = w.finish();
  EriResult r = decodeEri(eriFile(losslessInfo(1, 8, 2, 2, -1, 1), frame, &palette));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.picture.layout, PixelLayout::Indexed8);
  EXPECT_EQ(r.picture.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(r.picture.palette, palette);
  auto bgra = toBgra(r.picture);
  // The first pixel is index 1, so its colour starts at byte 4 of the palette: 12, 15, 18. The
  // entry's fourth byte is 21, yet the result is opaque.
  EXPECT_EQ(bgra[0], palette[4]);
  EXPECT_EQ(bgra[1], palette[5]);
  EXPECT_EQ(bgra[2], palette[6]);
  EXPECT_EQ(bgra[3], 0xFF);
}

// ---- failures ----

TEST(EriFailures, HeadersThatAreRefusedOrTooLarge) {
  struct Case {
    const char* name;
    ImageInfo info;
    const char* error;
  };
  std::vector<Case> cases;
  // Gives a fresh, valid header for each case, so that a case differs from a decodable picture
  // only in the fields it sets.
  auto base = [] { return losslessInfo(1, 24, 8, 8, -4, 3); };
  for (std::uint32_t tr : {1u, 5u, 0x03020001u}) {
    auto i = base();
    i.transformation = tr;
    if (tr != 0x03020001u) i.samplingFlags = 0x00040404;
    cases.push_back({"block coding / unknown transformation", i, kMsgImageUnsupported});
  }
  {
    auto i = base();
    i.architecture = -2;
    cases.push_back({"architecture -2", i, kMsgImageUnsupported});
  }
  {
    auto i = base();
    i.blockingDegree = 0;
    cases.push_back({"blocking degree 0", i, kMsgImageUnsupported});
  }
  {
    auto i = base();
    i.version = 0x00020000;
    cases.push_back({"ImageInf version", i, kMsgImageUnsupported});
  }
  {
    auto i = base();
    i.bitsPerPixel = 4;
    cases.push_back({"4 bits per pixel", i, kMsgImageUnsupported});
  }
  {
    auto i = base();
    i.formatType = 3;
    cases.push_back({"format type 3", i, kMsgImageUnsupported});
  }
  {
    auto i = base();
    // Type 2 is accepted with 8 bits in the hand-made frames above, so it is the pairing with 24
    // bits that is refused here.
    i.formatType = 2;
    cases.push_back({"grey of 24 bits", i, kMsgImageUnsupported});
  }
  {
    auto i = base();
    // One past 16384. Sizes out of range are reported as a failed allocation, not as an
    // unsupported format.
    i.width = 16385;
    cases.push_back({"too wide", i, kMsgImageAllocFailed});
  }
  {
    auto i = base();
    i.height = -16385;
    cases.push_back({"too tall, bottom-up", i, kMsgImageAllocFailed});
  }
  {
    auto i = base();
    // This value has no positive counterpart in 32 bits, so its size must be judged without
    // negating it as a 32-bit number.
    i.height = static_cast<std::int32_t>(0x80000000u);
    cases.push_back({"most negative height", i, kMsgImageAllocFailed});
  }
  {
    auto i = base();
    i.width = 0;
    cases.push_back({"zero width", i, kMsgImageAllocFailed});
  }
  const std::vector<std::uint8_t> frame(64, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeEri(eriFile(c.info, frame)).error, c.error);
  }

  EriLimits small;
  // One less than the 8 * 8 = 64 pixels of the base header, which is otherwise left unchanged.
  small.maxPixels = 63;
  EXPECT_EQ(decodeEri(eriFile(base(), frame), small).error, kMsgImageAllocFailed);
}

TEST(EriFailures, MissingFrameOrSoundFileIsNotAPicture) {
  ContainerWriter w("test");
  w.begin(kIdHeader);
  // Version 0x00020100 in little-endian order; the other 16 bytes are zero.
  std::uint8_t fileHeader[20] = {0x00, 0x01, 0x02, 0x00};
  w.record(kIdFileHeader, fileHeader);
  const auto info = losslessInfo(1, 24, 8, 8, -4, 3).serialize();
  w.record(kIdImageInfo, info);
  w.end();
  w.begin(kIdStream);
  // The stream exists and holds a record, so the only thing wrong is that no frame is among its
  // records.
  w.record(kIdPalette, std::vector<std::uint8_t>(1024, 0));
  w.end();
  EXPECT_EQ(decodeEri(w.finish()).error, kMsgImageOpenFailed);

  ContainerWriter s("test");
  s.begin(kIdHeader);
  s.record(kIdFileHeader, fileHeader);
  const auto sound = testing::losslessSound(1, 8, 0).serialize();
  // Sound information in place of the image record makes the header readable, but not as a
  // picture.
  s.record(kIdSoundInfo, sound);
  s.end();
  EXPECT_EQ(decodeEri(s.finish()).error, kMsgImageOpenFailed);
}

TEST(EriFailures, TruncatedOrDamagedFramesFailCleanly) {
  Picture src = testPicture(48, 40, PixelLayout::Bgra32, 5);
  for (int arch : {-1, -4, -16}) {
    SCOPED_TRACE(arch);
    EriEncodeOptions o;
    o.architecture = arch;
    // Rewraps the encoder's frame, so it must describe the same picture. The options leave the
    // block degree at its default, which has to agree with the 3 given here.
    const ImageInfo info = losslessInfo(0x04000001, 32, 48, 40, arch, 3);
    auto file = encodeEri(src, o);
    Container c = readContainer(file);
    RecordCursor cur(*c.stream);
    Record frameRecord;
    ASSERT_TRUE(cur.find(kIdImageFrame, frameRecord));
    std::vector<std::uint8_t> frame(frameRecord.data.begin(), frameRecord.data.end());
    // 0 and 3 end inside the four header bytes, 5 just after them, and the last two inside the
    // coded samples. The final cut shows that losing only the last 8 bytes is noticed too.
    for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{5}, frame.size() / 3, frame.size() - 8}) {
      std::vector<std::uint8_t> cut(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(keep));
      EXPECT_EQ(decodeEri(eriFile(info, cut)).error, kMsgImageDecodeFailed) << "kept " << keep;
    }
    // Flipped bits must never crash; they either fail or decode to something.
    testing::Rng rng{static_cast<std::uint32_t>(arch + 100)};
    for (int i = 0; i < 50; ++i) {
      // Each round starts from the intact frame, so exactly one bit is wrong at a time.
      auto damaged = frame;
      // The offset of 4 leaves the frame's header bytes alone, so the damage reaches the sample
      // decoding instead of being refused at once.
      damaged[4 + rng.below(static_cast<std::uint32_t>(damaged.size() - 4))] ^= static_cast<std::uint8_t>(1u << rng.below(8));
      EriResult r = decodeEri(eriFile(info, damaged));
      if (r.ok()) {
        // Only the size can be checked: a flipped bit may still give a readable stream with other
        // pixels.
        EXPECT_EQ(r.picture.pixels.size(), src.pixels.size());
      }
    }
  }
}

TEST(EriBgra, EveryLayoutConvertsToBgraTopDown) {
  struct Case {
    // The source bytes of one pixel as stored. Rgb555 is a little-endian word: E0 7F is 0x7FE0,
    // and its fields 31, 31, 0 must become 255, 255, 0. A plain shift by 3 would stop at 248.
    PixelLayout layout;
    std::vector<std::uint8_t> pixel;
    std::vector<std::uint8_t> bgra;
  } cases[] = {
      {PixelLayout::Grey8, {0x40}, {0x40, 0x40, 0x40, 0xFF}},
      {PixelLayout::Indexed8, {0x07}, {0x07, 0x07, 0x07, 0xFF}},  // no palette: grey ramp
      {PixelLayout::Rgb555, {0xE0, 0x7F}, {0x00, 0xFF, 0xFF, 0xFF}},  // red 31, green 31, blue 0
      {PixelLayout::Rgb555, {0x21, 0x04}, {0x08, 0x08, 0x08, 0xFF}},  // 1, 1, 1
      {PixelLayout::Bgr32, {1, 2, 3, 0}, {1, 2, 3, 0xFF}},
      {PixelLayout::Bgra32, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(layoutName(c.layout));
    Picture p = Picture::make(1, 2, c.layout);
    // The pixel goes into the second row, found through the stride, so a converter that mixes up
    // rows would fail. The output is packed at 4 bytes per pixel, so that row begins at byte 4.
    std::copy(c.pixel.begin(), c.pixel.end(), p.pixels.begin() + static_cast<std::ptrdiff_t>(p.stride));  // row 1
    auto out = toBgra(p);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4, out.end()), c.bgra);
  }
}

}  // namespace
}  // namespace pendulum::media
