/*
 * Checks how a FreeType bitmap becomes a white glyph picture whose alpha carries the coverage.
 * Gray bytes are first reduced to 65 levels and then mapped to alpha, so the first two tests pin
 * each step alone and the rest run whole bitmaps through pictureFromBitmap. The bitmaps are built
 * by hand, so no font is needed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/text_render/font.h"
#include "platform/text_render/glyph_bitmap.h"

namespace pendulum {
namespace {

TEST(Coverage, GrayLevelToAlphaTable) {
  struct Case {
    int level;
    int alpha;
  };
  // The values follow level x 255 / 63 rounded down: 62 gives 250.95 -> 250. Levels from 63 up
  // stay at 255 and negative ones at 0.
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{2, 8}, Case{31, 125}, Case{32, 129}, Case{62, 250},
                        Case{63, 255}, Case{64, 255}, Case{-1, 0}, Case{65, 255}}) {
    EXPECT_EQ(alphaFromGrayLevel(c.level), c.alpha) << "level " << c.level;
  }
}

TEST(Coverage, AntiAliasedCoverageRoundsToTheNearestOf65Levels) {
  struct Case {
    int coverage;
    int level;
  };
  // The level is coverage x 64 / 255, rounded: 2 gives 0.502 -> 1, while 253 gives 63.498 -> 63.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 1}, Case{6, 2}, Case{128, 32}, Case{252, 63},
                        Case{253, 63}, Case{254, 64}, Case{255, 64}}) {
    EXPECT_EQ(grayLevelFromCoverage(static_cast<std::uint8_t>(c.coverage)), c.level) << "coverage " << c.coverage;
  }
}

// The result points into bytes, which must therefore outlive it and keep its size. The pitch is
// signed because a negative one marks rows stored bottom to top.
FT_Bitmap bitmap(unsigned char mode, unsigned width, unsigned rows, int pitch, std::vector<unsigned char>& bytes,
                 unsigned short grays = 256) {
  FT_Bitmap b{};
  b.pixel_mode = mode;
  b.width = width;
  b.rows = rows;
  b.pitch = pitch;
  b.num_grays = grays;
  b.buffer = bytes.data();
  return b;
}

std::vector<std::uint32_t> alphas(const Picture& p) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t px : p.pixels()) {
    // Clear pixels must be white too, not only the visible ones.
    EXPECT_EQ(px & 0x00FFFFFFu, 0x00FFFFFFu) << "glyph pictures are white";
    out.push_back(px >> 24);
  }
  return out;
}

TEST(GlyphBitmap, GrayRowsWithPaddingMapThroughTheLevels) {
  // 3 x 2, rows padded to 4 bytes; the padding holds values that must not show.
  std::vector<unsigned char> bytes = {0, 128, 255, 99, 2, 64, 254, 99};
  Picture p;
  ASSERT_TRUE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_GRAY, 3, 2, 4, bytes), p));
  ASSERT_EQ(p.width(), 3);
  ASSERT_EQ(p.height(), 2);
  EXPECT_TRUE(p.hasAlpha());
  // 128 -> level 32 -> 129; 2 -> 1 -> 4; 64 -> 16 -> 64; 254 -> 64 -> 255.
  EXPECT_EQ(alphas(p), (std::vector<std::uint32_t>{0, 129, 255, 4, 64, 255}));
}

TEST(GlyphBitmap, OneBitRowsGiveOpaqueOrClear) {
  // 10 x 2: row 0 sets columns 0, 2, 3 and 9; row 1 sets columns 1 and 8.
  const std::vector<std::uint32_t> want = {255, 0, 255, 255, 0, 0, 0, 0, 0, 255,  //
                                           0,   255, 0, 0,   0, 0, 0, 0, 255, 0};
  // The highest bit is the leftmost pixel. Ten columns need two bytes per row, and the six spare
  // bits are not shown.
  std::vector<unsigned char> down = {0b10110000, 0b01000000, 0b01000000, 0b10000000};
  Picture p;
  ASSERT_TRUE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_MONO, 10, 2, 2, down), p));
  EXPECT_EQ(alphas(p), want);
  // The same rows stored bottom to top: negative pitch, buffer at the bottom row.
  std::vector<unsigned char> up = {0b01000000, 0b10000000, 0b10110000, 0b01000000};
  ASSERT_TRUE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_MONO, 10, 2, -2, up), p));
  EXPECT_EQ(alphas(p), want);
}

TEST(GlyphBitmap, TwoLevelGrayIsFullOrNothing) {
  std::vector<unsigned char> bytes = {0, 1, 1, 0};
  Picture p;
  // With only two grays, 1 is full coverage; with 256 grays the same byte would round to level 0
  // and vanish.
  ASSERT_TRUE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_GRAY, 4, 1, 4, bytes, 2), p));
  EXPECT_EQ(alphas(p), (std::vector<std::uint32_t>{0, 255, 255, 0}));
}

TEST(GlyphBitmap, UnusableBitmapsGiveNoPicture) {
  std::vector<unsigned char> bytes(64, 0xFF);
  // Starts out filled, so that finding it empty afterwards shows that a failure clears the old
  // picture.
  Picture p(3, 3, true, 0xFFFFFFFFu);
  EXPECT_FALSE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_LCD, 3, 2, 12, bytes), p));
  EXPECT_TRUE(p.empty());
  EXPECT_FALSE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_GRAY, 8, 2, 4, bytes), p)) << "rows shorter than the width";
  // 17 one-bit pixels need 3 bytes, but the pitch gives 2.
  EXPECT_FALSE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_MONO, 17, 2, 2, bytes), p)) << "rows shorter than the width";
  EXPECT_TRUE(p.empty());
  // No rows: a blank glyph, which is fine.
  EXPECT_TRUE(pictureFromBitmap(bitmap(FT_PIXEL_MODE_GRAY, 0, 0, 0, bytes), p));
  // The picture is empty after a failure as well, so only the return value tells a blank glyph
  // from an unusable bitmap.
  EXPECT_TRUE(p.empty());
}

}  // namespace
}  // namespace pendulum
