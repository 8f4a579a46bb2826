/*
 * Pins down pixel storage and the back buffer through exact pixel values. A picture is written
 * through one accessor or fill helper and read back through another, so the tests also fix the
 * row-by-row layout that these views share. The back buffer must be given its size by create
 * before its planes are inspected. Each test builds its own objects, so order between tests does
 * not matter.
 */
#include "platform/draw/picture.h"

#include "platform/draw/back_buffer.h"

#include <gtest/gtest.h>

namespace pendulum {
namespace {

TEST(Picture, NewPictureHasSizeFlagAndFill) {
  Picture p(3, 2, true, 0x11223344u);
  EXPECT_EQ(p.width(), 3);
  EXPECT_EQ(p.height(), 2);
  EXPECT_TRUE(p.hasAlpha());
  EXPECT_FALSE(p.empty());
  ASSERT_EQ(p.pixels().size(), 6u);
  for (auto v : p.pixels()) EXPECT_EQ(v, 0x11223344u);
  // Column 2 of row 1 at width 3 is index 1 * 3 + 2 = 5, the last pixel.
  p.at(2, 1) = 7;
  EXPECT_EQ(p.row(1)[2], 7u);
  EXPECT_EQ(p.pixels()[5], 7u);
}

TEST(Picture, NonPositiveSizesGiveAnEmptyPicture) {
  EXPECT_TRUE(Picture(0, 5).empty());
  EXPECT_TRUE(Picture(-3, 5).empty());
  EXPECT_EQ(Picture(4, -1).pixels().size(), 0u);
  Picture p(2, 2);
  p.release();
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(p.width(), 0);
}

TEST(Picture, FillRectIsClippedToThePicture) {
  Picture p(4, 3, false, 0);
  fillRect(p, -2, 1, 4, 10, 9);  // columns 0..1, rows 1..2
  // Rows end before -100 + 101 = 1, leaving row 0; 3 + 2147483647 would exceed a 32-bit int.
  fillRect(p, 3, -100, 2147483647, 101, 5);  // column 3, row 0; a huge width must not overflow
  const std::uint32_t want[3][4] = {{0, 0, 0, 5}, {9, 9, 0, 0}, {9, 9, 0, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.at(x, y), want[y][x]) << x << "," << y;
  fillRect(p, 4, 0, 1, 1, 1);  // entirely outside
  fillRect(p, 0, 0, -1, 2, 1);
  fillPicture(p, 0xABCDEFu);
  for (auto v : p.pixels()) EXPECT_EQ(v, 0xABCDEFu);
}

TEST(Picture, CopyPictureCopiesSizeFlagAndPixels) {
  Picture a(2, 3, true, 0);
  for (int i = 0; i < 6; ++i) a.pixels()[i] = static_cast<std::uint32_t>(i * 0x01010101);
  // Size, flag and fill all differ from the source, so equality needs each of them replaced.
  Picture b(7, 7, false, 1);
  copyPicture(a, b);
  EXPECT_EQ(a, b);
  b.at(0, 0) = 99;
  EXPECT_NE(a, b);
  copyPicture(b, b);  // copying onto itself changes nothing
  EXPECT_EQ(b.at(0, 0), 99u);
}

TEST(BackBuffer, ClearBlacksThePictureAndLeavesTheSecondPlaneAtItsValue) {
  BackBuffer bb;
  bb.create(7, 5);
  auto everyPixelIs = [](const Picture& p, std::uint32_t v) {
    for (auto px : p.pixels())
      if (px != v) return false;
    // An empty picture would pass the loop without a single comparison, so it counts as a failure.
    return !p.empty();
  };
  EXPECT_TRUE(everyPixelIs(bb.picture(), 0u));
  EXPECT_TRUE(everyPixelIs(bb.secondPlane(), 0x7F000000u));
  // Repeated frames would reveal a second plane that changes a little with each clear.
  for (int frame = 0; frame < 3; ++frame) {
    fillRect(bb.picture(), 1, 1, 3, 2, 0xFF123456u);  // a frame draws
    bb.clear();
    EXPECT_TRUE(everyPixelIs(bb.picture(), 0u)) << "frame " << frame;
    EXPECT_TRUE(everyPixelIs(bb.secondPlane(), 0x7F000000u)) << "frame " << frame;
    EXPECT_EQ(bb.secondPlane().width(), 7);
    EXPECT_EQ(bb.secondPlane().height(), 5);
  }
  // 7 / 2 keeps its fraction; integer division would give 3.
  EXPECT_EQ(bb.centerX(), 3.5f);
  EXPECT_EQ(bb.centerY(), 2.5f);
  EXPECT_EQ(bb.projection(), 256.0f);
}

}  // namespace
}  // namespace pendulum
