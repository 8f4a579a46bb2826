#include "world/geometry.h"

#include <gtest/gtest.h>

namespace pendulum::geometry {
namespace {

TEST(Geometry, CosineTableTruncatesTowardZero) {
  EXPECT_EQ(cosineTable[0], 65536);
  EXPECT_EQ(cosineTable[64], 46340);    // 65536 * cos(45°) = 46340.95
  EXPECT_EQ(cosineTable[128], 0);
  EXPECT_EQ(cosineTable[192], -46340);  // truncated toward zero, not floored
  EXPECT_EQ(cosineTable[256], -65536);
  EXPECT_EQ(cosine(512 + 64), cosineTable[64]);
  EXPECT_EQ(cosine(-64), cosineTable[448]);
  EXPECT_EQ(sine(128), 65536);  // angles grow clockwise: 128 points down (+y)
  EXPECT_EQ(sine(384), -65536);
  EXPECT_EQ(sine(0), 0);
}

TEST(Geometry, PolarVectors) {
  EXPECT_EQ(polar(512, 128), (Vector{0, 512}));
  EXPECT_EQ(polar(256, 0), (Vector{256, 0}));
  EXPECT_EQ(polar(256, 256), (Vector{-256, 0}));
  // 100 * 46340 >> 16 = 70.7 -> 70; the negative component shifts arithmetically to -71.
  EXPECT_EQ(polar(100, 192), (Vector{-71, 70}));
  EXPECT_EQ(polar8(32, 0), (Vector{32 * 256, 0}));
  // Products wrap in 32 bits instead of overflowing.
  EXPECT_EQ(polar(0x7FFFFFFF, 0).x, arith::sar32(arith::mul32(0x7FFFFFFF, 65536), 16));
}

TEST(Geometry, DirectionAndDistance) {
  EXPECT_EQ(direction(0, -256), -128);  // straight up
  EXPECT_EQ(direction(0, 256), 128);
  EXPECT_EQ(direction(-256, 0), 256);
  EXPECT_EQ(direction(256, 256), 64);
  EXPECT_EQ(direction(0, 0), 0);
  EXPECT_EQ(direction(-100, -1), -255);  // truncated toward zero from -255.18
  EXPECT_EQ(length(3, 4), 5);
  EXPECT_EQ(distance(300 * 256, 400 * 256), 500);
  EXPECT_EQ(distance(255, 0), 0);
}

TEST(Geometry, ImageAngleRounding) {
  struct Case {
    std::int16_t angle, directions, expected;
  } cases[] = {
      {0, 8, 0},     {31, 8, 0},    {32, 8, 64},   {95, 8, 64},  {96, 8, 128}, {130, 8, 128},
      {480, 8, 0},   {511, 8, 0},   {479, 8, 448}, {300, 2, 256}, {100, 2, 0}, {383, 2, 256},
      {384, 2, 0},   {200, 1, 0},   {511, 1, 0},   {77, 512, 77}, {77, 300, 77},
      {77, 0, 77},   {600, 600, 88},  // outside 1-512: the angle itself, masked
  };
  for (const Case& c : cases)
    EXPECT_EQ(roundImageAngle(c.angle, c.directions), c.expected) << c.angle << " with " << c.directions;
  // Every angle, negative ones included, against the division as written (which rounds towards
  // zero), for the powers of two that take the masked path and a few other counts.
  for (int d : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 3, 5, 6, 12, 100, 300, 511}) {
    for (int a = -32768; a <= 32767; ++a) {
      const std::int32_t step = 512 / d;
      const auto want = static_cast<std::int16_t>(((512 / (2 * d) + a) / step * step) & 511);
      const auto got = roundImageAngle(static_cast<std::int16_t>(a), static_cast<std::int16_t>(d));
      if (got != want) {
        ADD_FAILURE() << a << " with " << d << ": " << got << ", not " << want;
        return;
      }
    }
  }
}

}  // namespace
}  // namespace pendulum::geometry
