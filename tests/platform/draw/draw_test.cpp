#include "platform/draw/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pendulum {
namespace {

// Pixel (u, v) of a numbered picture: opaque, distinct, never 0.
constexpr std::uint32_t id(int u, int v) {
  return 0xFF000000u | 0x00800000u | (static_cast<std::uint32_t>(v) << 8) | static_cast<std::uint32_t>(u);
}

Picture numbered(int w, int h) {
  Picture p(w, h, false);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) p.at(u, v) = id(u, v);
  return p;
}

std::string diff(const Picture& got, const Picture& want) {
  if (got.width() != want.width() || got.height() != want.height()) return "sizes differ";
  std::ostringstream out;
  int shown = 0, total = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (got.at(x, y) != want.at(x, y)) {
        if (shown++ < 12)
          out << "(" << x << "," << y << ") got " << std::hex << got.at(x, y) << " want " << want.at(x, y) << std::dec
              << "\n";
        ++total;
      }
  if (total) out << total << " pixels differ\n";
  return out.str();
}

// The picture `target` should be: background `bg`, and picture pixel (u, v) of the region
// [u0, u1) × [v0, v1) at where(u, v) (one target pixel per picture pixel).
Picture expected(int W, int H, std::uint32_t bg, const Picture& pic, int u0, int v0, int u1, int v1,
                 const std::function<std::pair<int, int>(int, int)>& where) {
  Picture out(W, H, false, bg);
  for (int v = v0; v < v1; ++v)
    for (int u = u0; u < u1; ++u) {
      auto [x, y] = where(u, v);
      if (x >= 0 && y >= 0 && x < W && y < H) out.at(x, y) = pic.at(u, v) | 0xFF000000u;
    }
  return out;
}

DrawParams at(int x, int y, int pivotX = 0, int pivotY = 0) {
  DrawParams p;
  p.x = x;
  p.y = y;
  p.pivotX = pivotX;
  p.pivotY = pivotY;
  return p;
}

constexpr std::uint32_t kBg = 0x00123456u;

// Draws through the automatic choice and through the general path and checks both.
void drawBoth(const Picture& pic, const DrawParams& p, const Picture& want) {
  for (DrawPath path : {DrawPath::Auto, DrawPath::General}) {
    Picture target(want.width(), want.height(), false, kBg);
    drawPicture(target, pic, p, path);
    EXPECT_EQ(target, want) << (path == DrawPath::Auto ? "auto path\n" : "general path\n") << diff(target, want);
  }
}

// ---------------------------------------------------------------- placement (steps 3 to 6)

TEST(DrawPlacement, PivotIsSubtractedAtNaturalSize) {
  DrawPlacement pl = computePlacement(at(100, 100, 16, 16));
  ASSERT_TRUE(pl.valid);
  EXPECT_EQ(pl.m0, 1.0f);
  EXPECT_EQ(pl.m1, 0.0f);
  EXPECT_EQ(pl.m2, 0.0f);
  EXPECT_EQ(pl.m3, 1.0f);
  EXPECT_EQ(pl.X, 84.0);
  EXPECT_EQ(pl.Y, 84.0);
}

TEST(DrawPlacement, MirrorsNegateTheScalesAndKeepThePivot) {
  DrawParams p = at(100, 100, 16, 16);
  p.mirrorH = 0.5;  // any value but 0.0
  DrawPlacement pl = computePlacement(p);
  EXPECT_EQ(pl.m0, -1.0f);
  EXPECT_EQ(pl.m3, 1.0f);
  EXPECT_EQ(pl.X, 116.0);
  EXPECT_EQ(pl.Y, 84.0);
  p.mirrorH = 0.0;
  p.mirrorV = -2.0;
  pl = computePlacement(p);
  EXPECT_EQ(pl.m0, 1.0f);
  EXPECT_EQ(pl.m3, -1.0f);
  EXPECT_EQ(pl.X, 84.0);
  EXPECT_EQ(pl.Y, 116.0);
}

// Angles met again and again, in an order that makes them share the kept cos and sin values,
// give the matrix of their own angle every time.
TEST(DrawPlacement, RepeatedAnglesKeepTheirOwnMatrix) {
  std::vector<double> angles;
  for (int k = 1; k < 512; ++k)
    if (k % 128 != 0) angles.push_back(k + (k % 3) * 0.25);
  std::mt19937 rng(5);
  for (int round = 0; round < 3; ++round) {
    std::shuffle(angles.begin(), angles.end(), rng);
    for (double a : angles) {
      DrawParams p;
      p.angle = a;
      p.scaleX = 2.0;
      const DrawPlacement pl = computePlacement(p);
      const double degrees = static_cast<float>(a * 360.0 * 0.001953125);  // within (0, 360)
      const double rad = degrees * (3.14159265358979323846 / 180.0);
      ASSERT_EQ(pl.m0, static_cast<float>(std::cos(rad) * 2.0)) << a;
      ASSERT_EQ(pl.m1, static_cast<float>(std::sin(rad) * 2.0)) << a;
      ASSERT_EQ(pl.m2, static_cast<float>(-std::sin(rad))) << a;
      ASSERT_EQ(pl.m3, static_cast<float>(std::cos(rad))) << a;
    }
  }
}

TEST(DrawPlacement, QuarterTurnsAreExact) {
  DrawParams p;
  p.angle = 128.0;  // 90 degrees clockwise: the picture's x axis points down
  DrawPlacement pl = computePlacement(p);
  EXPECT_EQ(pl.m0, 0.0f);
  EXPECT_EQ(pl.m1, 1.0f);
  EXPECT_EQ(pl.m2, -1.0f);
  EXPECT_EQ(pl.m3, 0.0f);
  for (double a : {512.0, -512.0, 1024.0, 0.0}) {
    p.angle = a;
    pl = computePlacement(p);
    EXPECT_EQ(pl.m0, 1.0f) << a;
    EXPECT_EQ(pl.m1, 0.0f) << a;
    EXPECT_EQ(pl.m2, 0.0f) << a;
    EXPECT_EQ(pl.m3, 1.0f) << a;
  }
  p.angle = 256.0;
  pl = computePlacement(p);
  EXPECT_EQ(pl.m0, -1.0f);
  EXPECT_EQ(pl.m3, -1.0f);
}

TEST(DrawPlacement, AngleAndScalesAreRoundedToFloat) {
  DrawParams p;
  p.angle = 64.0;  // 45 degrees
  p.scaleX = 2.0;
  p.scaleY = 0.1;  // rounded to float first
  DrawPlacement pl = computePlacement(p);
  const double c = std::cos(3.14159265358979323846 / 4);
  EXPECT_EQ(pl.m0, static_cast<float>(c * 2.0));
  EXPECT_EQ(pl.m1, static_cast<float>(c * 2.0));
  EXPECT_EQ(pl.m2, static_cast<float>(-c * static_cast<double>(0.1f)));
  EXPECT_EQ(pl.m3, static_cast<float>(c * static_cast<double>(0.1f)));
  // θ = angle × 360 × 1/512 as a float: 1 unit is 0.703125 degrees.
  p = DrawParams{};
  p.angle = 1.0;
  pl = computePlacement(p);
  const float theta = 0.703125f;
  EXPECT_EQ(pl.m1, static_cast<float>(std::sin(theta * (3.14159265358979323846 / 180.0))));
}

TEST(DrawPlacement, HalvesRoundToEven) {
  DrawParams p;
  p.scaleX = p.scaleY = 0.5;
  p.pivotX = 1;
  p.pivotY = 3;  // x − 0.5 and y − 1.5
  const std::pair<int, double> cases[] = {{10, 10.0}, {11, 10.0}, {12, 12.0}, {-1, -2.0}, {0, 0.0}};
  for (auto [x, want] : cases) {
    p.x = x;
    EXPECT_EQ(computePlacement(p).X, want) << x;
  }
  for (auto [y, want] : std::initializer_list<std::pair<int, double>>{{10, 8.0}, {11, 10.0}, {0, -2.0}}) {
    p.y = y;
    EXPECT_EQ(computePlacement(p).Y, want) << y;
  }
}

TEST(DrawPlacement, NonFiniteValuesAreInvalid) {
  DrawParams p;
  p.angle = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(computePlacement(p).valid);
  p = DrawParams{};
  p.scaleX = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(computePlacement(p).valid);
  p = DrawParams{};
  p.scaleY = 1e300;  // infinite as a float
  EXPECT_FALSE(computePlacement(p).valid);
}

// ---------------------------------------------------------------- source rectangles (step 7)

TEST(SourceRegion, RightIsExclusiveBottomInclusive) {
  Picture pic(8, 8);
  const std::int32_t r[4] = {2, 3, 6, 5};
  SourceRegion rg = clipSource(pic, r);
  ASSERT_FALSE(rg.empty);
  EXPECT_EQ(rg.left, 2);
  EXPECT_EQ(rg.top, 3);
  EXPECT_EQ(rg.right, 6);
  EXPECT_EQ(rg.bottom, 6);  // rows 3..5
}

TEST(SourceRegion, ClippingKeepsTheOrigin) {
  Picture pic(8, 8);
  const std::int32_t r[4] = {-2, -1, 20, 30};
  SourceRegion rg = clipSource(pic, r);
  ASSERT_FALSE(rg.empty);
  EXPECT_EQ(rg.originLeft, -2);
  EXPECT_EQ(rg.originTop, -1);
  EXPECT_EQ(rg.left, 0);
  EXPECT_EQ(rg.top, 0);
  EXPECT_EQ(rg.right, 8);
  EXPECT_EQ(rg.bottom, 8);
}

TEST(SourceRegion, EmptyRegions) {
  Picture pic(8, 8);
  const std::int32_t cases[][4] = {
      {8, 0, 10, 4},    // starts right of the picture
      {0, 8, 4, 9},     // starts below it
      {4, 0, 4, 3},     // no column
      {4, 5, 6, 4},     // bottom above top
      {-5, 0, -1, 3},   // ends left of it
      {0, -5, 3, -1},   // ends above it
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_TRUE(clipSource(pic, c).empty) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
  const std::int32_t last[4] = {7, 7, 8, 7};  // the last pixel alone
  EXPECT_FALSE(clipSource(pic, last).empty);
  EXPECT_TRUE(clipSource(Picture(), nullptr).empty);
}

// ---------------------------------------------------------------- pixels

TEST(Draw, PivotPlacesTheTopLeftCorner) {
  // Pivot (16, 16), natural size, at (100, 100): the top-left corner lands at (84, 84).
  Picture pic = numbered(32, 32);
  auto want = expected(160, 140, kBg, pic, 0, 0, 32, 32, [](int u, int v) { return std::pair{84 + u, 84 + v}; });
  drawBoth(pic, at(100, 100, 16, 16), want);
}

TEST(Draw, MirrorHFlipsAboutThePivotColumn) {
  // Pixel u lands at column 115 − u: column 16 of the picture is just left of x = 100, column 15
  // just right of it; the footprint (84..115) is the unmirrored one since the pivot is central.
  Picture pic = numbered(32, 32);
  DrawParams p = at(100, 100, 16, 16);
  p.mirrorH = 1.0;
  auto want = expected(160, 140, kBg, pic, 0, 0, 32, 32, [](int u, int v) { return std::pair{115 - u, 84 + v}; });
  drawBoth(pic, p, want);
  // An off-centre pivot: the pivot point stays at (100, 100), the picture now extends left of it.
  p = at(100, 100, 4, 0);
  p.mirrorH = 1.0;
  want = expected(160, 140, kBg, pic, 0, 0, 32, 32, [](int u, int v) { return std::pair{103 - u, 100 + v}; });
  drawBoth(pic, p, want);
}

TEST(Draw, MirrorVFlipsAboutThePivotRow) {
  Picture pic = numbered(5, 7);
  DrawParams p = at(20, 20, 1, 2);
  p.mirrorV = 3.0;
  auto want = expected(40, 40, kBg, pic, 0, 0, 5, 7, [](int u, int v) { return std::pair{19 + u, 21 - v}; });
  drawBoth(pic, p, want);
  // Both mirrors: a half turn.
  p.mirrorH = 1.0;
  want = expected(40, 40, kBg, pic, 0, 0, 5, 7, [](int u, int v) { return std::pair{20 - u, 21 - v}; });
  drawBoth(pic, p, want);
}

TEST(Draw, NegativeScaleMirrorsAndMirrorOfNegativeScaleDoesNot) {
  Picture pic = numbered(6, 3);
  DrawParams a = at(30, 10, 2, 1);
  a.scaleX = -1.0;
  DrawParams b = at(30, 10, 2, 1);
  b.mirrorH = 1.0;
  Picture ta(50, 30, false, kBg), tb(50, 30, false, kBg);
  drawPicture(ta, pic, a);
  drawPicture(tb, pic, b);
  EXPECT_EQ(ta, tb) << diff(ta, tb);
  a.mirrorH = 1.0;  // −(−1) = 1: plain
  ta = Picture(50, 30, false, kBg);
  drawPicture(ta, pic, a);
  auto want = expected(50, 30, kBg, pic, 0, 0, 6, 3, [](int u, int v) { return std::pair{28 + u, 9 + v}; });
  EXPECT_EQ(ta, want) << diff(ta, want);
}

TEST(Draw, Angle128TurnsNinetyDegreesClockwise) {
  // Picture x axis → screen down, y axis → screen left: pixel (u, v) → (X − v − 1, Y + u); the
  // top row becomes the right-hand column.
  Picture pic = numbered(4, 2);
  DrawParams p = at(50, 50);
  p.angle = 128.0;
  auto want = expected(80, 80, kBg, pic, 0, 0, 4, 2, [](int u, int v) { return std::pair{49 - v, 50 + u}; });
  drawBoth(pic, p, want);
  // A centred pivot keeps the footprint of a square picture.
  Picture sq = numbered(4, 4);
  p = at(50, 50, 2, 2);
  p.angle = 128.0;
  want = expected(80, 80, kBg, sq, 0, 0, 4, 4, [](int u, int v) { return std::pair{51 - v, 48 + u}; });
  drawBoth(sq, p, want);
}

TEST(Draw, HalfAndThreeQuarterTurns) {
  Picture pic = numbered(4, 2);
  DrawParams p = at(50, 50, 2, 1);
  p.angle = 256.0;
  auto want = expected(80, 80, kBg, pic, 0, 0, 4, 2, [](int u, int v) { return std::pair{51 - u, 50 - v}; });
  drawBoth(pic, p, want);
  p = at(50, 50);
  p.angle = -128.0;  // 270 degrees: x axis → up, y axis → right
  want = expected(80, 80, kBg, pic, 0, 0, 4, 2, [](int u, int v) { return std::pair{50 + v, 49 - u}; });
  drawBoth(pic, p, want);
}

TEST(Draw, FullTurnIsTheUnrotatedPicture) {
  Picture pic = numbered(9, 5);
  Picture plain(40, 30, false, kBg);
  drawPicture(plain, pic, at(12, 7, 3, 2));
  for (double a : {512.0, -512.0, 1536.0}) {
    DrawParams p = at(12, 7, 3, 2);
    p.angle = a;
    Picture t(40, 30, false, kBg);
    drawPicture(t, pic, p);
    EXPECT_EQ(t, plain) << a << "\n" << diff(t, plain);
  }
}

TEST(Draw, ScaleTwoDoublesEveryPixelAroundThePivot) {
  Picture pic = numbered(3, 2);
  DrawParams p = at(20, 20, 1, 1);
  p.scaleX = p.scaleY = 2.0;
  Picture want(40, 40, false, kBg);
  for (int v = 0; v < 2; ++v)
    for (int u = 0; u < 3; ++u)
      for (int k = 0; k < 4; ++k) want.at(18 + 2 * u + (k & 1), 18 + 2 * v + (k >> 1)) = id(u, v);
  drawBoth(pic, p, want);
}

TEST(Draw, NonUniformScaleWithQuarterTurn) {
  // scaleX 2, scaleY 3, angle 128: the x axis becomes (0, 2), the y axis (−3, 0).
  Picture pic = numbered(2, 2);
  DrawParams p = at(20, 20);
  p.angle = 128.0;
  p.scaleX = 2.0;
  p.scaleY = 3.0;
  Picture want(40, 40, false, kBg);
  for (int v = 0; v < 2; ++v)
    for (int u = 0; u < 2; ++u)
      for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 2; ++dy) want.at(20 - 3 * (v + 1) + dx, 20 + 2 * u + dy) = id(u, v);
  drawBoth(pic, p, want);
}

TEST(Draw, HalfScaleSamplesOddPixels) {
  // A target centre maps to 2k + 1 in the picture: the odd columns and rows are kept.
  Picture pic = numbered(4, 4);
  DrawParams p = at(10, 10);
  p.scaleX = p.scaleY = 0.5;
  auto want = expected(20, 20, kBg, pic, 0, 0, 4, 4, [](int u, int v) {
    if (u % 2 == 0 || v % 2 == 0) return std::pair{-1, -1};
    return std::pair{10 + u / 2, 10 + v / 2};
  });
  drawBoth(pic, p, want);
}

TEST(Draw, SourceRectangleIsCutAndPlacedByItsCorner) {
  Picture pic = numbered(8, 8);
  const std::int32_t r[4] = {2, 3, 6, 5};  // columns 2..5, rows 3..5
  DrawParams p = at(10, 10);
  p.source = r;
  auto want = expected(30, 30, kBg, pic, 2, 3, 6, 6, [](int u, int v) { return std::pair{10 + u - 2, 10 + v - 3}; });
  drawBoth(pic, p, want);
  // The pivot counts from the rectangle's corner.
  p = at(10, 10, 1, 1);
  p.source = r;
  want = expected(30, 30, kBg, pic, 2, 3, 6, 6, [](int u, int v) { return std::pair{9 + u - 2, 9 + v - 3}; });
  drawBoth(pic, p, want);
}

TEST(Draw, ClippedSourceRectangleStaysInPlace) {
  Picture pic = numbered(8, 8);
  const std::int32_t r[4] = {-2, -1, 4, 2};  // clipped to columns 0..3, rows 0..2
  DrawParams p = at(10, 10);
  p.source = r;
  // The corner (−2, −1) still lands at (10, 10): picture pixel (0, 0) at (12, 11).
  auto want = expected(30, 30, kBg, pic, 0, 0, 4, 3, [](int u, int v) { return std::pair{12 + u, 11 + v}; });
  drawBoth(pic, p, want);
  const std::int32_t beyond[4] = {6, 6, 20, 20};  // columns 6..7, rows 6..7
  p.source = beyond;
  want = expected(30, 30, kBg, pic, 6, 6, 8, 8, [](int u, int v) { return std::pair{10 + u - 6, 10 + v - 6}; });
  drawBoth(pic, p, want);
  // Rotated: the clipped part keeps its place in the turned rectangle.
  p.source = r;
  p.angle = 128.0;
  want = expected(30, 30, kBg, pic, 0, 0, 4, 3, [](int u, int v) { return std::pair{9 - (v + 1), 10 + (u + 2)}; });
  drawBoth(pic, p, want);
}

TEST(Draw, EmptySourceRectanglesDrawNothing) {
  Picture pic = numbered(8, 8);
  const std::int32_t cases[][4] = {{8, 0, 10, 4}, {4, 0, 4, 3}, {4, 5, 6, 4}, {0, 9, 8, 12}};
  for (const auto& c : cases) {
    DrawParams p = at(5, 5);
    p.source = c;
    Picture t(20, 20, false, kBg);
    drawPicture(t, pic, p);
    EXPECT_EQ(t, Picture(20, 20, false, kBg));
  }
}

TEST(Draw, ClippedToTheTargetOnEverySide) {
  Picture pic = numbered(10, 10);
  for (auto xy : std::initializer_list<std::pair<int, int>>{{-5, -5}, {15, -3}, {-4, 16}, {17, 17}, {-20, 0}, {40, 40}}) {
    const int x = xy.first, y = xy.second;
    for (double angle : {0.0, 128.0, 64.0}) {
      DrawParams p = at(x, y);
      p.angle = angle;
      Picture t(20, 20, false, kBg);
      drawPicture(t, pic, p);  // must stay inside the target (AddressSanitizer watches)
      if (angle == 0.0) {
        auto want = expected(20, 20, kBg, pic, 0, 0, 10, 10, [&](int u, int v) { return std::pair{x + u, y + v}; });
        EXPECT_EQ(t, want) << x << "," << y << "\n" << diff(t, want);
      }
    }
  }
}

TEST(Draw, Transparency) {
  Picture pic(1, 1, false, 0x00C86432u);  // no alpha: the alpha byte is ignored
  auto one = [&](int t) {
    Picture target(1, 1, false, 0);
    DrawParams p;
    p.transparency = t;
    drawPicture(target, pic, p);
    return target.at(0, 0);
  };
  EXPECT_EQ(one(0), 0xFFC86432u);
  EXPECT_EQ(one(-7), 0xFFC86432u);  // below 0 counts as 0
  EXPECT_EQ(one(128), 0x7F643219u);  // half of each channel (the alpha byte gathers coverage)
  EXPECT_EQ(one(192), 0x3F32190Cu);
  EXPECT_EQ(one(255), 0x00000000u);  // 1/256 of these values rounds down to 0
  EXPECT_EQ(one(256), 0x00000000u);
  EXPECT_EQ(one(1000), 0x00000000u);
  // Over another colour: 50 % of each.
  Picture target(1, 1, false, 0xFF00C800u);
  DrawParams p;
  p.transparency = 128;
  drawPicture(target, pic, p);
  EXPECT_EQ(target.at(0, 0), 0xFF649619u);
  // 256 leaves even a fully opaque picture's target alone.
  Picture t2(1, 1, false, 0xFF00C800u);
  p.transparency = 256;
  drawPicture(t2, pic, p);
  EXPECT_EQ(t2.at(0, 0), 0xFF00C800u);
}

TEST(Draw, AlphaBlending) {
  Picture pic(4, 1, true);
  pic.at(0, 0) = 0xFFFFFFFFu;  // opaque
  pic.at(1, 0) = 0x80FFFFFFu;  // half
  pic.at(2, 0) = 0x00FFFFFFu;  // invisible
  pic.at(3, 0) = 0x01FFFFFFu;  // almost invisible
  Picture target(4, 1, false, 0xFF000000u);
  drawPicture(target, pic, DrawParams{});
  EXPECT_EQ(target.at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target.at(1, 0), 0xFF808080u);  // 255 × 129 / 256
  EXPECT_EQ(target.at(2, 0), 0xFF000000u);
  EXPECT_EQ(target.at(3, 0), 0xFF000000u);  // 255 × 1 / 256 rounds down
  // With transparency 128 the opacity halves again.
  Picture t2(4, 1, false, 0xFF000000u);
  DrawParams p;
  p.transparency = 128;
  drawPicture(t2, pic, p);
  EXPECT_EQ(t2.at(0, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(t2.at(1, 0), 0xFF3F3F3Fu);  // w = 129 × 128 / 256 = 64
  EXPECT_EQ(t2.at(2, 0), 0xFF000000u);
}

TEST(Draw, AddedColourOnOpaquePixelsSaturates) {
  Picture pic(2, 1, false);
  pic.at(0, 0) = 0x001020F0u;
  pic.at(1, 0) = 0x00BBCCDDu;
  Picture target(2, 1, false, 0);
  DrawParams p;
  p.addColour = 0x444444;
  drawPicture(target, pic, p);
  EXPECT_EQ(target.at(0, 0), 0xFF5464FFu);
  EXPECT_EQ(target.at(1, 0), 0xFFFFFFFFu);
  // Per channel.
  Picture t2(2, 1, false, 0);
  p.addColour = 0x010203;
  drawPicture(t2, pic, p);
  EXPECT_EQ(t2.at(0, 0), 0xFF1122F3u);
  // 0xFFFFFF means none; 0x000000 adds nothing either.
  for (std::uint32_t none : {0xFFFFFFu, 0u}) {
    Picture t3(2, 1, false, 0);
    p.addColour = none;
    drawPicture(t3, pic, p);
    EXPECT_EQ(t3.at(0, 0), 0xFF1020F0u);
  }
}

TEST(Draw, AddedColourOnHalfTransparentPixelsIsScaledByAlpha) {
  // Alpha 127: each channel gains 0x44 × 128 / 256 = 0x22 before blending, so the result is the
  // blend of the brightened pixel 0x7F324252.
  Picture pic(3, 1, true);
  pic.at(0, 0) = 0x7F102030u;
  pic.at(1, 0) = 0x00102030u;  // alpha 0: untouched, nothing drawn
  pic.at(2, 0) = 0xFF102030u;
  Picture target(3, 1, false, 0xFF404040u);
  DrawParams p;
  p.addColour = 0x444444;
  drawPicture(target, pic, p);
  Picture brightened(3, 1, true);
  brightened.at(0, 0) = 0x7F324252u;
  brightened.at(1, 0) = 0x00102030u;
  brightened.at(2, 0) = 0xFF546474u;
  Picture want(3, 1, false, 0xFF404040u);
  drawPicture(want, brightened, DrawParams{});
  EXPECT_EQ(target, want) << diff(target, want);
  EXPECT_EQ(target.at(1, 0), 0xFF404040u);
  EXPECT_EQ(target.at(2, 0), 0xFF546474u);
}

TEST(Draw, DegenerateParametersDrawNothingAndStayInBounds) {
  Picture pic = numbered(8, 8);
  const Picture blank(32, 32, false, kBg);
  std::vector<DrawParams> cases;
  DrawParams p = at(10, 10);
  p.scaleX = 0.0;
  cases.push_back(p);
  p = at(10, 10);
  p.scaleY = 1e-6;  // below 1/4096
  cases.push_back(p);
  p = at(10, 10);
  p.angle = std::numeric_limits<double>::quiet_NaN();
  cases.push_back(p);
  p = at(INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX);
  cases.push_back(p);
  p = at(INT32_MAX, INT32_MAX);
  p.angle = 100.0;
  cases.push_back(p);
  for (const auto& c : cases) {
    Picture t(32, 32, false, kBg);
    drawPicture(t, pic, c);
    EXPECT_EQ(t, blank);
  }
  Picture t(32, 32, false, kBg);
  drawPicture(t, Picture(), at(0, 0));
  EXPECT_EQ(t, blank);
}

TEST(Draw, HugeScalesAndExtremeRectanglesStayInBounds) {
  Picture pic = numbered(8, 8);
  // One pixel scaled a million times, its corner far up and left: it covers the whole target.
  Picture dot(1, 1, false, 0x00ABCDEFu);
  DrawParams p = at(-1000, -1000);
  p.scaleX = p.scaleY = 1e6;
  p.angle = 30.0;
  Picture t(32, 32, false, kBg);
  drawPicture(t, dot, p);
  for (auto v : t.pixels()) EXPECT_EQ(v, 0xFFABCDEFu);
  // Source rectangles at the ends of the integer range, with extreme placements.
  const std::int32_t r1[4] = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  const std::int32_t r2[4] = {-1000000, 0, 3, 5};
  for (const auto* r : {r1, r2})
    for (double angle : {0.0, 77.0})
      for (double scale : {1.0, 1e-3, 1e3}) {
        DrawParams q = at(0, 0, INT32_MIN, 5);
        q.source = r;
        q.angle = angle;
        q.scaleX = q.scaleY = scale;
        Picture t2(32, 32, false, kBg);
        drawPicture(t2, pic, q);
        q = at(16, 16);
        q.source = r;
        q.angle = angle;
        q.scaleX = scale;
        drawPicture(t2, pic, q);
      }
}

// ---------------------------------------------------------------- fast path = general path

std::uint32_t randomPixel(std::mt19937& rng) {
  std::uint32_t v = static_cast<std::uint32_t>(rng());
  switch (rng() % 4) {  // plenty of fully transparent and fully opaque pixels
    case 0: return v & 0x00FFFFFFu;
    case 1: return v | 0xFF000000u;
    default: return v;
  }
}

Picture randomPicture(std::mt19937& rng, int maxSide) {
  const int w = 1 + static_cast<int>(rng() % maxSide), h = 1 + static_cast<int>(rng() % maxSide);
  Picture p(w, h, rng() % 2 == 0);
  for (auto& v : p.pixels()) v = randomPixel(rng);
  return p;
}

DrawParams randomParams(std::mt19937& rng, const Picture& pic, std::int32_t* rect) {
  auto range = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
  DrawParams p = at(range(-30, 90), range(-30, 70), range(-10, 40), range(-10, 40));
  if (rng() % 3 != 0) {
    rect[0] = range(-5, pic.width() + 2);
    rect[1] = range(-5, pic.height() + 2);
    rect[2] = range(rect[0] - 2, pic.width() + 6);
    rect[3] = range(rect[1] - 2, pic.height() + 6);
    p.source = rect;
  }
  switch (rng() % 4) {
    case 0: p.transparency = range(1, 255); break;
    case 1: p.transparency = rng() % 2 ? 256 : -3; break;
    default: break;
  }
  if (rng() % 2) p.addColour = static_cast<std::uint32_t>(rng()) & 0xFFFFFFu;
  return p;
}

TEST(DrawFastPath, MatchesTheGeneralPathOnRandomPictures) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    Picture pic = randomPicture(rng, 40);
    std::int32_t rect[4];
    DrawParams p = randomParams(rng, pic, rect);
    // Angles that are whole turns keep the identity matrix.
    p.angle = 512.0 * static_cast<int>(rng() % 5) - 1024.0;
    Picture a(72, 56, rng() % 2 == 0);
    for (auto& v : a.pixels()) v = static_cast<std::uint32_t>(rng());
    Picture b = a;
    drawPicture(a, pic, p, DrawPath::Auto);
    drawPicture(b, pic, p, DrawPath::General);
    ASSERT_EQ(a, b) << "round " << round << "\n" << diff(a, b);
  }
}

// ---------------------------------------------------------------- general path against a reference

// Straightforward reference of the rules in draw.h: every target pixel's centre mapped back in
// long double, blended with the formula written out. Pixels whose centre maps within 1e-6 of a
// picture pixel edge may go either way and are not compared.
void referenceDraw(Picture& target, Picture& ambiguous, const Picture& pic, const DrawParams& p) {
  const DrawPlacement pl = computePlacement(p);
  const SourceRegion rg = clipSource(pic, p.source);
  if (!pl.valid || rg.empty || p.transparency >= 256) return;
  const long double m0 = pl.m0, m1 = pl.m1, m2 = pl.m2, m3 = pl.m3;
  const long double det = m0 * m3 - m2 * m1;
  if (det == 0) return;
  const int t = std::max(0, p.transparency);
  for (int ty = 0; ty < target.height(); ++ty)
    for (int tx = 0; tx < target.width(); ++tx) {
      const long double px = tx + 0.5L - pl.X, py = ty + 0.5L - pl.Y;
      const long double u = (m3 * px - m2 * py) / det + rg.originLeft;
      const long double v = (-m1 * px + m0 * py) / det + rg.originTop;
      auto near = [](long double a) { return std::fabs(a - std::nearbyint(a)) < 1e-6L; };
      if (near(u) || near(v)) {
        ambiguous.at(tx, ty) = 1;
        continue;
      }
      if (!(u >= rg.left && u < rg.right && v >= rg.top && v < rg.bottom)) continue;
      std::uint32_t s = pic.at(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
      const std::uint32_t a = pic.hasAlpha() ? s >> 24 : 255;
      if (a == 0) continue;
      std::uint32_t ch[3] = {(s >> 16) & 255, (s >> 8) & 255, s & 255};
      if (p.addColour != 0xFFFFFF) {
        const std::uint32_t add[3] = {(p.addColour >> 16) & 255, (p.addColour >> 8) & 255, p.addColour & 255};
        for (int i = 0; i < 3; ++i) ch[i] = std::min<std::uint32_t>(255, ch[i] + add[i] * (a + 1) / 256);
      }
      std::uint32_t w = a + (a >= 128 ? 1 : 0);
      w = w * static_cast<std::uint32_t>(256 - t) / 256;
      if (w == 0) continue;
      const std::uint32_t d = target.at(tx, ty);
      const std::uint32_t src[4] = {255, ch[0], ch[1], ch[2]};
      std::uint32_t out = 0;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t dc = (d >> (24 - 8 * i)) & 255;
        out |= ((src[i] * w + dc * (256 - w)) / 256) << (24 - 8 * i);
      }
      target.at(tx, ty) = out;
    }
}

TEST(DrawGeneralPath, MatchesAReferenceOnRandomAffineDraws) {
  std::mt19937 rng(777);
  int compared = 0;
  for (int round = 0; round < 1500; ++round) {
    Picture pic = randomPicture(rng, 24);
    std::int32_t rect[4];
    DrawParams p = randomParams(rng, pic, rect);
    switch (rng() % 3) {
      case 0: p.angle = 128.0 * static_cast<int>(rng() % 8); break;
      default: p.angle = std::uniform_real_distribution<double>(-1024.0, 1024.0)(rng); break;
    }
    auto scale = [&]() {
      switch (rng() % 4) {
        case 0: return 1.0;
        case 1: return 0.5 * (1 + rng() % 4);
        default: return std::uniform_real_distribution<double>(0.15, 3.5)(rng);
      }
    };
    p.scaleX = scale();
    p.scaleY = rng() % 3 == 0 ? p.scaleX : scale();
    p.mirrorH = rng() % 3 == 0 ? 1.0 : 0.0;
    p.mirrorV = rng() % 3 == 0 ? 1.0 : 0.0;
    Picture got(64, 48, false);
    for (auto& v : got.pixels()) v = static_cast<std::uint32_t>(rng());
    Picture want = got;
    Picture ambiguous(64, 48, false, 0);
    drawPicture(got, pic, p);
    referenceDraw(want, ambiguous, pic, p);
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) {
        if (ambiguous.at(x, y)) continue;
        ++compared;
        ASSERT_EQ(got.at(x, y), want.at(x, y))
            << "round " << round << " pixel " << x << "," << y << " angle " << p.angle << " scale " << p.scaleX << ","
            << p.scaleY;
      }
  }
  EXPECT_GT(compared, 1000000);
}

}  // namespace
}  // namespace pendulum
