#pragma once
// The view window of a scene onto its world. Every value is 24.8 fixed point (pixels x 256).
#include <cstdint>

namespace pendulum {

class SceneCamera {
 public:
  static constexpr std::int32_t kOne = 256;

  // Whole pixels. The window sizes are always stored; the world size only when it can hold the
  // scroll window, and then the camera moves to the world's centre.
  void configure(std::int32_t a, std::int32_t b, std::int32_t e, std::int32_t f, std::int32_t w, std::int32_t h);
  void moveTo(std::int32_t x, std::int32_t y);
  // Moves the centre towards (x, y) by the distance / divisor on each axis, at least one unit.
  void follow(std::int32_t x, std::int32_t y, std::int32_t divisor);
  // Every object asks both every tick: defined here so that the pools' loops inline them.
  bool isNear(std::int32_t x, std::int32_t y) const {
    return within(x, y, (activityWidth >> 1) + 200 * kOne, (activityHeight >> 1) + 100 * kOne);
  }
  bool isInside(std::int32_t x, std::int32_t y) const { return within(x, y, scrollWidth >> 1, scrollHeight >> 1); }

  std::int32_t worldWidth = 960 * kOne;
  std::int32_t worldHeight = 24000 * kOne;
  std::int32_t scrollWidth = 800 * kOne;   // A
  std::int32_t scrollHeight = 960 * kOne;  // B
  std::int32_t activityWidth = 640 * kOne;   // E
  std::int32_t activityHeight = 480 * kOne;  // F
  std::int32_t centerX = 480 * kOne;
  std::int32_t centerY = 12000 * kOne;

 private:
  // (x, y) at most rx, ry from the centre on each axis, edges included.
  bool within(std::int32_t x, std::int32_t y, std::int64_t rx, std::int64_t ry) const {
    const std::int64_t dx = std::int64_t{x} - centerX;
    const std::int64_t dy = std::int64_t{y} - centerY;
    return dx >= -rx && dx <= rx && dy >= -ry && dy <= ry;
  }
  std::int32_t limitX(std::int32_t x) const;
  std::int32_t limitY(std::int32_t y) const;
};

}  // namespace pendulum
