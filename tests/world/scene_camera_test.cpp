/*
 * Checks the camera's window setup, its clamping to the world and its two visibility tests.
 * configure sets the sizes that moveTo, follow, isNear and isInside work with; the camera centre
 * stays half a scroll window away from the world's edges.
 */
#include "world/scene_camera.h"

#include <gtest/gtest.h>

namespace pendulum {
namespace {
constexpr std::int32_t P = SceneCamera::kOne;

TEST(SceneCamera, ConfigureStoresWindowsAndCentresOnlyWhenTheWorldHoldsTheScrollWindow) {
  SceneCamera c;
  c.configure(640, 480, 640, 480, 1000, 2000);
  EXPECT_EQ(c.scrollWidth, 640 * P);
  EXPECT_EQ(c.worldHeight, 2000 * P);
  EXPECT_EQ(c.centerX, 500 * P);
  EXPECT_EQ(c.centerY, 1000 * P);

  SceneCamera small;
  small.configure(800, 960, 640, 480, 700, 24000);  // world narrower than the scroll window
  EXPECT_EQ(small.worldWidth, 960 * P);             // unchanged
  EXPECT_EQ(small.centerX, 480 * P);
  EXPECT_EQ(small.scrollWidth, 800 * P);

  SceneCamera big;
  big.configure(0x1000001, 480, 640, 480, 0, 0);  // only the low 24 bits are kept
  EXPECT_EQ(big.scrollWidth, 1 * P);
}

TEST(SceneCamera, MoveToAndFollowStayInsideTheWorld) {
  SceneCamera c;
  c.configure(640, 480, 640, 480, 640, 4800);
  // Half of the 640 x 480 window keeps the centre at 320 across and between 240 and 4560 down.
  c.moveTo(0, 0);
  EXPECT_EQ(c.centerX, 320 * P);
  EXPECT_EQ(c.centerY, 240 * P);
  c.moveTo(10000 * P, 10000 * P);
  EXPECT_EQ(c.centerY, (4800 - 240) * P);

  c.moveTo(320 * P, 1000 * P);
  c.follow(320 * P, 1000 * P + 3, 8);  // step rounds to 0: moves by one unit
  EXPECT_EQ(c.centerY, 1000 * P + 1);
  // The centre sits one unit past 1000 * P, which makes the distance -800.
  c.follow(320 * P, 1000 * P - 799, 8);  // (-800) / 8 = -100
  EXPECT_EQ(c.centerY, 1000 * P + 1 - 100);
  c.follow(320 * P, 0, 1);
  EXPECT_EQ(c.centerY, 240 * P);
}

TEST(SceneCamera, NearAndInsideIncludeTheirBounds) {
  SceneCamera c;  // centre (480, 12000), activity 640 x 480, scroll 800 x 960
  // The near test adds 200 pixels to half the activity width and 100 to half its height; one unit
  // past the limit fails.
  const std::int32_t left = c.centerX - (320 + 200) * P;
  EXPECT_TRUE(c.isNear(left, c.centerY));
  EXPECT_FALSE(c.isNear(left - 1, c.centerY));
  EXPECT_TRUE(c.isNear(c.centerX, c.centerY + (240 + 100) * P));
  EXPECT_FALSE(c.isNear(c.centerX, c.centerY + (240 + 100) * P + 1));
  EXPECT_TRUE(c.isInside(c.centerX + 400 * P, c.centerY - 480 * P));
  EXPECT_FALSE(c.isInside(c.centerX + 400 * P + 1, c.centerY));
}

}  // namespace
}  // namespace pendulum
