/*
 * Draws hand-made glyph pictures onto small opaque black targets and compares the result with
 * pictures worked out pixel by pixel. The first three tests place glyphs themselves and call
 * drawGlyphs directly, while the last two go through TextLayout::draw with a fake font, so no
 * installed font is involved. Checkerboard glyphs make a shift of one pixel visible, because
 * neighbouring pixels differ.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/text_render/layout.h"
#include "platform/text_render/fake_font.h"

namespace pendulum {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// A 4 x 4 glyph whose pixels are opaque on a checkerboard (x + y even) and clear elsewhere.
Glyph checkerGlyph() {
  Glyph g;
  g.picture = Picture(4, 4, true, 0x00FFFFFFu);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if ((x + y) % 2 == 0) g.picture.at(x, y) = 0xFFFFFFFFu;
  return g;
}

// Keeps a pointer to the glyph, so the glyph must outlive the returned value; a temporary must not
// be passed.
PlacedGlyph at(const Glyph& g, int x, int y) {
  PlacedGlyph p;
  p.glyph = &g;
  p.x = x;
  p.y = y;
  return p;
}

// What `target` (all `bg`) should look like after drawing opaque checkerboard pixels in `colour`.
Picture expectedCheckers(int w, int h, std::uint32_t bg, const std::vector<PlacedGlyph>& glyphs, std::uint32_t colour) {
  Picture want(w, h, false, bg);
  for (const PlacedGlyph& g : glyphs)
    for (int v = 0; v < 4; ++v)
      for (int u = 0; u < 4; ++u) {
        const int x = g.x + u, y = g.y + v;
        // Clips each pixel separately instead of cutting a rectangle, which keeps the expectation
        // independent of drawGlyphs. The far glyph still fits in an int: 2000000000 + 3 is below
        // 2147483647.
        if ((u + v) % 2 == 0 && x >= 0 && y >= 0 && x < w && y < h) want.at(x, y) = 0xFF000000u | colour;
      }
  return want;
}

TEST(DrawGlyphs, GlyphsAcrossEveryEdgeAreClippedToTheTarget) {
  const Glyph g = checkerGlyph();
  // Corners and edges of an 8 x 6 target, and glyphs wholly outside it.
  const std::vector<PlacedGlyph> glyphs = {at(g, -2, -2), at(g, 6, -1), at(g, -3, 4), at(g, 5, 3),
                                           at(g, 2, 1),   at(g, 8, 0),  at(g, 0, 6),  at(g, -4, -4),
                                           at(g, -1000000, 3), at(g, 3, 2000000000)};
  Picture target(8, 6, false, kBlack);
  drawGlyphs(target, glyphs, 0xFFFFFF, 0);
  // The glyph at (-2, -2) leaves only its lower right 2 x 2 pixels, at (0, 0) to (1, 1). Those at
  // (8, 0) and (0, 6) start exactly one past the last column and row, so they catch an off-by-one
  // in the clipping.
  EXPECT_EQ(target, expectedCheckers(8, 6, kBlack, glyphs, 0xFFFFFF));
}

TEST(DrawGlyphs, CoverageBecomesTheTextColour) {
  const Glyph g = checkerGlyph();
  const std::vector<PlacedGlyph> glyphs = {at(g, 1, 1)};
  Picture target(6, 6, false, kBlack);
  drawGlyphs(target, glyphs, 0xAA123456u, 0);  // the top byte is not part of the colour
  EXPECT_EQ(target, expectedCheckers(6, 6, kBlack, glyphs, 0x123456));
}

TEST(DrawGlyphs, PartialCoverageBlendsAndTransparencyFades) {
  Glyph g;
  g.picture = Picture(2, 1, true, 0x80FFFFFFu);  // alpha 128
  g.picture.at(1, 0) = 0xFFFFFFFFu;
  const std::vector<PlacedGlyph> glyphs = {at(g, 0, 0)};
  Picture target(2, 1, false, kBlack);
  drawGlyphs(target, glyphs, 0xFFFFFF, 0);
  // Weight 128 + (128 >> 7) = 129 of 256: 255 x 129 >> 8 = 128.
  EXPECT_EQ(target.at(0, 0) & 0xFFFFFFu, 0x808080u);
  EXPECT_EQ(target.at(1, 0), 0xFFFFFFFFu);

  // Drawing blends with what the target already holds, so it is made black again before each
  // further draw.
  fillPicture(target, kBlack);
  drawGlyphs(target, glyphs, 0xFFFFFF, 128);  // half transparent: opaque coverage gets weight 128
  // 255 x 128 >> 8 = 127, which is 0x7F.
  EXPECT_EQ(target.at(1, 0) & 0xFFFFFFu, 0x7F7F7Fu);
  fillPicture(target, kBlack);
  // 256 is fully transparent: even opaque coverage leaves the target unchanged.
  drawGlyphs(target, glyphs, 0xFFFFFF, 256);
  EXPECT_EQ(target, Picture(2, 1, false, kBlack));
}

TEST(DrawGlyphs, DrawsTheFirstNGlyphsOfALayout) {
  testing::FakeFont font;  // 2 x 2 opaque pictures at pen x + 1, line top + 4
  TextLayout layout;
  const LayoutSettings box{.left = 0, .top = 0, .right = 99, .bottom = 0, .firstX = 0, .firstY = 0, .linePitch = 28};
  layout.layout(font, u"あいう", box);
  ASSERT_EQ(layout.size(), 3u);
  auto drawn = [&](std::size_t n) {
    Picture target(100, 10, false, kBlack);
    layout.draw(target, n, 0xFFFFFF, 0);
    std::vector<int> lit;
    for (int pen : {0, 24, 48})
      lit.push_back(target.at(pen + 1, 4) == 0xFFFFFFFFu && target.at(pen + 2, 5) == 0xFFFFFFFFu ? 1 : 0);
    int others = 0;
    for (std::uint32_t px : target.pixels()) others += px == 0xFFFFFFFFu ? 1 : 0;
    // Each glyph is a 2 x 2 picture, so the whole target must hold four white pixels per lit
    // glyph.
    EXPECT_EQ(others, 4 * (lit[0] + lit[1] + lit[2])) << "nothing drawn beside the glyphs, n = " << n;
    return lit;
  };
  EXPECT_EQ(drawn(0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(drawn(2), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(drawn(3), (std::vector<int>{1, 1, 1}));
  // A count beyond the three glyphs draws them all and reads no further.
  EXPECT_EQ(drawn(1000), (std::vector<int>{1, 1, 1}));
}

TEST(DrawGlyphs, EmptyTextDrawsNothing) {
  testing::FakeFont font;
  TextLayout layout;
  layout.layout(font, u"", testing::kMessageBox);
  Picture target(640, 480, false, kBlack);
  layout.draw(target, 100, 0xFFFFFF, 0);
  EXPECT_EQ(target, Picture(640, 480, false, kBlack));
}

}  // namespace
}  // namespace pendulum
