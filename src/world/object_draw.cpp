// Drawing one object: camera mapping, damage flash, left-facing mirror, rotation by the image
// angle, and a second, half-transparent copy for an object straddling the edge of a
// horizontally wrapping play field.
#include "world/game_object.h"
#include "resource/draw_queue.h"
#include "sprite/sprite_table.h"
#include "util/arith.h"
#include "world/world.h"

namespace pendulum {

using arith::add32;
using arith::div32;
using arith::sar32;
using arith::sub32;

namespace {
constexpr std::uint32_t kNoColour = 0xFFFFFF;
constexpr std::uint32_t kFlashColour = 0x444444;
}  // namespace

void CGameObject::Draw() {
  if (spriteNumber < 0 || hidden > 0) return;
  if (owner == nullptr || drawQueue == nullptr) return;
  const SceneCamera& cam = owner->camera;

  const std::int32_t px = sar32(previousX, 8), py = sar32(previousY, 8);
  const std::int32_t cx = sar32(cam.centerX, 8), cy = sar32(cam.centerY, 8);
  const std::int32_t e = sar32(cam.activityWidth, 8), f = sar32(cam.activityHeight, 8);
  const std::int32_t half = div32(sub32(cam.scrollWidth, cam.activityWidth), 2);
  const std::int32_t left = sar32(half, 8);
  const std::int32_t right = sar32(add32(half, cam.activityWidth), 8);

  if (flash > 0) {
    const std::int32_t phase = arith::mod32(age, 4);
    colour = phase == 1 || phase == 2 ? kFlashColour : kNoColour;
  }

  const SpriteTable& sprites = owner->context.sprites;
  const std::int32_t facing = imageAngle & 511;
  const double mirror = mirrorFacing != 0 && facing >= 128 && facing <= 383 ? 256.0 : 0.0;

  const std::int32_t sx = add32(sub32(px, cx), div32(e, 2));
  const std::int32_t sy = add32(sub32(py, cy), div32(f, 2));
  // A negative draw key sorts as a large unsigned key.
  const std::uint32_t key = static_cast<std::uint32_t>(static_cast<std::int32_t>(drawKey));

  // The frame's box, for the copy below, from the same frame selection as the draw.
  FrameBox box;
  frameCounter = sprites.drawSprite(spriteNumber, *drawQueue, channel, frameCounter, sx, sy, key, transparency,
                                    colour, mirror, 0.0, static_cast<double>(imageAngle), 1.0, 1.0, &box);

  if ((categoryWord & (kCategoryBounded | kCategoryUnwrapped)) == 0) {
    const std::int32_t width = sub32(right, left);
    std::int32_t copyX = sx;
    bool copy = false;
    if (add32(px, box.right) > right) {
      copyX = sub32(sx, width);
      copy = true;
    } else if (add32(px, box.left) < left) {
      copyX = add32(sx, width);
      copy = true;
    }
    if (copy)
      sprites.drawSprite(spriteNumber, *drawQueue, channel, frameCounter, copyX, sy, key, transparency + 128, colour,
                         mirror, 0.0, static_cast<double>(imageAngle), 1.0, 1.0);
  }

  colour = kNoColour;
}

}  // namespace pendulum
