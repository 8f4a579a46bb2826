/*
 * Keeps a scene's scroll window inside its world. Sizes arrive as whole pixels and are stored as
 * 24.8, and both ways of moving the centre end in the same two limits, since following works out a
 * partial step and hands it to the plain move.
 */
#include "world/scene_camera.h"

#include "util/arith.h"

namespace pendulum {

namespace {
// The low 24 bits of a whole-pixel value, shifted into 24.8.
std::int32_t toFixed(std::int32_t pixels) { return arith::shl32(pixels, 8); }

// A distance smaller than the divisor divides to zero and is replaced by one unit, so the value
// still arrives exactly: with divisor 8, a distance of 1000 moves 125 and a distance of 5 moves 1.
std::int32_t stepTowards(std::int32_t from, std::int32_t to, std::int32_t divisor) {
  const std::int32_t distance = arith::sub32(to, from);
  if (distance == 0) return from;
  std::int32_t step = arith::div32(distance, divisor);
  if (step == 0) step = distance > 0 ? 1 : -1;
  return arith::add32(from, step);
}
}  // namespace

void SceneCamera::configure(std::int32_t a, std::int32_t b, std::int32_t e, std::int32_t f, std::int32_t w,
                            std::int32_t h) {
  scrollWidth = toFixed(a);
  scrollHeight = toFixed(b);
  activityWidth = toFixed(e);
  activityHeight = toFixed(f);
  if (w >= a && h >= b) {
    worldWidth = toFixed(w);
    worldHeight = toFixed(h);
    centerX = worldWidth >> 1;
    centerY = worldHeight >> 1;
  }
}

// The centre stays half a window from either edge: the default 960 pixel world and 800 pixel
// window allow 400 to 560 pixels.
std::int32_t SceneCamera::limitX(std::int32_t x) const {
  const std::int32_t lo = scrollWidth >> 1;
  const std::int32_t hi = arith::sub32(worldWidth, scrollWidth >> 1);
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

std::int32_t SceneCamera::limitY(std::int32_t y) const {
  const std::int32_t lo = scrollHeight >> 1;
  const std::int32_t hi = arith::sub32(worldHeight, scrollHeight >> 1);
  if (y < lo) return lo;
  if (y > hi) return hi;
  return y;
}

void SceneCamera::moveTo(std::int32_t x, std::int32_t y) {
  centerX = limitX(x);
  centerY = limitY(y);
}

void SceneCamera::follow(std::int32_t x, std::int32_t y, std::int32_t divisor) {
  moveTo(stepTowards(centerX, x, divisor), stepTowards(centerY, y, divisor));
}

}  // namespace pendulum
