/*
 * Steps one object through a tick. Move runs the script, derives a tentative current position from
 * the committed previous one and notes the base velocity. BeginContacts wipes the old contact
 * results before a new pass, and EndTick undoes blocked movement, commits the position and builds
 * the next velocity from base, impulse and knock-back. Move reads onGround, so BeginContacts has
 * to come after it or gravity would act on objects that stand on something.
 */
#include "world/game_object.h"

#include "world/motion_vm.h"
#include "world/geometry.h"
#include "world/object_manager.h"
#include "world/world.h"
#include "util/arith.h"

namespace pendulum {

using arith::add32;
using arith::sub32;
using arith::trunc16;

namespace {
std::int16_t countDown(std::int16_t v) { return v > 0 ? static_cast<std::int16_t>(v - 1) : std::int16_t{0}; }
}  // namespace

void CObjectStatus::Reset() {
  const std::int32_t keptLifetime = lifetime;
  const std::int16_t keptActivityClass = activityClass;
  *this = CObjectStatus{};
  lifetime = keptLifetime;
  activityClass = keptActivityClass;
}

void CGameObject::Reset() {
  CObjectBody::Reset();
  CObjectStatus::Reset();
  CMotionState::Reset();
  CSpriteState::Reset();
  CObjectShape::Reset();
  inUse = 0;
  alive = 0;
  owner = nullptr;
  manager = nullptr;
  index = -1;
  children = 0;
  mother = nullptr;
  categoryWord = 0;
  player = nullptr;
}

void applyBrake(CGameObject& o, std::int16_t fx, std::int16_t fy) {
  // Velocity 512 with factor 32 gives 512 * 32 >> 8 = 64 to take off. Velocity 5 gives 0, so a
  // step of 1 replaces it and slow movement still dies out.
  const std::int32_t px = arith::sar32(arith::mul32(o.velocityX, fx), 8);
  if (fx != 0) {
    if (trunc16(px) == 0) {
      if (o.velocityX > 0) o.impulseX = trunc16(o.impulseX - 1);
      else if (o.velocityX < 0) o.impulseX = trunc16(o.impulseX + 1);
    } else {
      o.impulseX = trunc16(sub32(o.impulseX, px));
    }
  }
  const std::int32_t py = arith::sar32(arith::mul32(o.velocityY, fy), 8);
  if (fy != 0) {
    // The vertical minimum step follows the sign of the impulse collected so far, not of the velocity.
    if (trunc16(py) == 0) {
      if (o.impulseY > 0) o.impulseY = trunc16(o.impulseY - 1);
      else if (o.impulseY < 0) o.impulseY = trunc16(o.impulseY + 1);
    } else {
      o.impulseY = trunc16(sub32(o.impulseY, py));
    }
  }
}

void CGameObject::Move() {
  Run(*this);

  currentX = add32(previousX, velocityX);
  currentY = add32(previousY, velocityY);

  applyBrake(*this, friction, friction);

  std::int16_t vy = velocityY;
  // Gravity 16 adds 4 to the base velocity, not to this tick's movement, so the fall shows from
  // the next tick.
  if (onGround == 0) vy = trunc16(vy + arith::sar32(gravity, 2));

  flash = countDown(flash);

  baseVelocityX = velocityX;
  baseVelocityY = vy;

  imageAngle = geometry::roundImageAngle(angle, imageDirections);

  if (owner == nullptr) return;
  if (isCategory(kCategoryBounded)) {
    if (activityClass < 3 && !owner->camera.isNear(currentX, currentY)) life = 0;
  } else if (isCategory(kCategoryUnwrapped)) {
    // stays where it is
  } else {
    // The play field wraps horizontally: leaving one side re-enters on the other.
    const std::int32_t e = owner->camera.activityWidth;
    const std::int32_t left = arith::div32(sub32(owner->camera.scrollWidth, e), 2);
    const std::int32_t right = add32(left, e);
    if (currentX > right) {
      currentX = sub32(currentX, e);
      // Both positions shift by the same width, so EndTick still compares the true movement of
      // this tick.
      previousX = sub32(previousX, e);
    } else if (currentX < left) {
      currentX = add32(currentX, e);
      previousX = add32(previousX, e);
    }
  }
}

void CGameObject::BeginContacts() {
  onGround = 0;
  blockedLeft = blockedRight = blockedUp = blockedDown = 0;
  knockBackX = knockBackY = 0;
}

void CGameObject::EndTick() {
  if (blockedUp > 0 && currentY < previousY) currentY = previousY;
  if (blockedDown > 0 && currentY > previousY) currentY = previousY;
  if (blockedLeft > 0 && currentX < previousX) currentX = previousX;
  if (blockedRight > 0 && currentX > previousX) currentX = previousX;

  previousX = currentX;
  previousY = currentY;

  // The impulse is spent here, while the knock-back stays until BeginContacts clears it.
  velocityX = trunc16(knockBackX + baseVelocityX + impulseX);
  velocityY = trunc16(knockBackY + baseVelocityY + impulseY);
  impulseX = impulseY = 0;

  const std::int32_t s = stun - recovery;
  stun = trunc16(s > 0 ? s : 0);
  invincibility = countDown(invincibility);
  hidden = countDown(hidden);

  frameCounter = trunc16(frameCounter + 1);

  age = add32(age, 1);
  // Age is raised before the test, so a lifetime of 60 ends on the 60th tick, and a lifetime of 0
  // is already passed at the first test.
  if (age == lifetime) {
    life = 0;
    if (vanishEffectType >= 0 && owner != nullptr)
      owner->objectManager(ObjectCategory::EF)
          .CreateObject(vanishEffectType, arith::sar32(previousX, 8), arith::sar32(previousY, 8), 0, 0);
  }
}

}  // namespace pendulum
