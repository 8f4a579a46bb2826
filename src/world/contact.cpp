// What happens when two objects touch: item pickup, the reaction bits (defeat, blocking, damage
// with stun and knock-back, the hit and damage blocks) and the rewards of a defeat.
#include <cmath>

#include "world/motion_vm.h"
#include "world/game_object.h"
#include "world/geometry.h"
#include "world/object_manager.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "world/player_status.h"
#include "world/world.h"
#include "util/arith.h"

namespace pendulum {

using arith::add32;
using arith::div32;
using arith::mul32;
using arith::sar32;
using arith::sub32;
using arith::trunc16;
using resource::SubWeaponTable;

namespace {

// The bits combine freely: reaction 12 deals damage and then runs a's own block. Hit applies them
// in a fixed order, with the blocks last.
enum ReactionBit : std::int32_t { kDefeat = 1, kSolid = 2, kDamage = 4, kOwnBlock = 8, kOthersBlock = 16 };

constexpr std::int32_t kDefeatDamage = 99999999;
constexpr std::int16_t kDamageFlashTicks = 12;
constexpr std::int32_t kScoreDigitType = 20;
constexpr std::int32_t kMultiplierDigitType = 170;
constexpr std::int32_t kMultiplierMarkType = 180;

void createEffect(World& world, ObjectCategory c, std::int32_t type, std::int32_t x, std::int32_t y) {
  world.objectManager(c).CreateObject(type, x, y, 0, 0);
}

void pickUpItem(WorldContext& context, CGameObject& item) {
  PlayerStatus& ps = context.player;
  const SubWeaponTable& table = context.subWeapons;
  const std::int32_t g = table.value(SubWeaponTable::kMaxEnergy + ps.level);
  const std::int32_t k = item.typeNumber();
  // Multiplying before dividing keeps small percentages: 2 percent of 250 is 500 / 100 = 5. The
  // fraction is dropped.
  auto heal = [&](std::int32_t percent) {
    if (ps.playerObject != nullptr)
      ps.playerObject->life = add32(ps.playerObject->life, div32(mul32(g, percent), 100));
    context.sounds.playSound(50, 0);
  };
  switch (k) {
    case 1:
    case 2:
      heal(20);
      break;
    case 3:
      heal(10);
      break;
    case 4:
      heal(2);
      break;
    case 5:
      ps.powerCount = add32(ps.powerCount, 1);
      context.sounds.playSound(51, 0);
      break;
    case 6:
    case 7:
    case 8:
    case 9:
      // Item types 6 to 9 fill slots 0 to 3.
      ps.slotStock[static_cast<std::size_t>(k - 6)] = add32(ps.slotStock[static_cast<std::size_t>(k - 6)], 1);
      context.sounds.playSound(51, 0);
      break;
    default:
      break;
  }
  // Hit saved the life before the pickup, so this zero counts there as the item's end and leads to
  // its score.
  item.life = 0;
  // A pickup prolongs a running combo but never starts one.
  if (ps.comboCount > 0) ps.comboTime = table.value(SubWeaponTable::kComboTime);
}

// Pushes `b` away as `a`'s sputter says, and protects it with `a`'s defeat ticks.
void knockBack(const CGameObject& a, CGameObject& b) {
  const std::int32_t s = a.sputter;
  std::int32_t k;
  // A circle has 512 steps. -1 pushes from a towards b, -2 does so along the nearest axis, -3
  // follows a's angle, and other values give the direction in their low nine bits.
  if (s == -1 || s == -2) {
    k = geometry::direction(sub32(sar32(b.previousX, 8), sar32(a.previousX, 8)),
                            sub32(sar32(b.previousY, 8), sar32(a.previousY, 8)));
    if (s == -2) {
      k &= 511;
      // Each axis owns the 128 steps around it: 100 becomes 128, while 460 wraps round to 0.
      k = k < 64 ? 0 : k < 192 ? 128 : k < 320 ? 256 : k < 448 ? 384 : 0;
    }
  } else if (s == -3) {
    k = a.angle & 511;
  } else {
    k = s & 511;
  }
  std::int32_t power = trunc16(a.impact - b.weight);
  if (power < 0) power = 0;
  const geometry::Vector p = geometry::polar(power, k);
  b.knockBackX = trunc16(b.knockBackX + p.x);
  b.knockBackY = trunc16(b.knockBackY + p.y);
  // Below -10 the push just added is discarded: b's velocity and base velocity are replaced by a's
  // full impact along a's angle, whatever b weighs.
  if (s < -10) {
    const geometry::Vector v = geometry::polar(a.impact, a.angle & 511);
    b.velocityX = b.baseVelocityX = trunc16(v.x);
    b.velocityY = b.baseVelocityY = trunc16(v.y);
    b.knockBackX = b.knockBackY = 0;
  }
  // Runs after the damage is taken, so the hit that grants protection still hurts. Protection
  // already running is not restarted.
  if (b.invincibility == 0) b.invincibility = a.defeat;
}

// Digit objects of a positive value, units first; digit i (from 1) goes to x0 - step * (i - 1 + first).
void createDigits(World& world, std::int32_t value, std::int32_t baseType, std::int32_t x, std::int32_t y,
                  std::int32_t step, std::int32_t firstOffset) {
  // A value of 0 creates nothing. With step 13 and offset 0, 250 puts 0 at x, 5 at x - 13 and 2 at
  // x - 26.
  std::int32_t i = 0;
  for (std::int32_t v = value; v > 0; v /= 10, ++i)
    createEffect(world, ObjectCategory::EF, baseType + v % 10, sub32(x, mul32(step, i + firstOffset)), y);
}

}  // namespace

// Applies a's reaction to b only; the opposite direction needs b's own Hit.
void CGameObject::Hit(CGameObject& b, const ContactSegment& s) {
  if (owner == nullptr) return;
  CGameObject& a = *this;
  World& world = *owner;
  PlayerStatus& ps = world.context.player;
  // Must be read before the pickup and the reactions, which can all end b's life.
  const std::int32_t life0 = b.life;

  if (a.isCategory(kCategoryPlayer) && b.isCategory(kCategoryItem)) pickUpItem(world.context, b);

  const std::int32_t r = a.reactionTowards(b.hitClass);

  // The measures handed to the blocks; only worth computing when a block may run.
  std::int32_t distance = 0, relativeDirection = 0;
  if (r & (kOwnBlock | kOthersBlock)) {
    const std::int32_t dx = sub32(b.previousX, a.previousX);
    const std::int32_t dy = sub32(b.previousY, a.previousY);
    distance = geometry::distance(dx, dy);
    relativeDirection = sub32(geometry::direction(dx, dy), a.angle & 511);
  }
  // The total handed to the blocks; its sign also picks their labels.
  std::int32_t d = 0;

  if (r & kDefeat) {
    b.life = 0;
    d = kDefeatDamage;
  }

  if (r & kSolid) {
    const double sx = sub32(s.x1, s.x0), sy = sub32(s.y1, s.y0);
    // Segment lengths are in 24.8 units, so empty or tiny segments do not block. Doubles keep the
    // squares from overflowing.
    if (std::sqrt(sx * sx + sy * sy) > 4.0) {
      // The segment's direction encodes the side: where the rectangles overlapped along the edge,
      // a's top runs left to right and blocks b downwards, and its bottom runs the other way.
      if (s.y0 == s.y1) {
        if (sub32(s.x1, s.x0) > 0) {
          b.blockedDown = add32(b.blockedDown, 1);
          b.onGround = 1;
        } else {
          b.blockedUp = add32(b.blockedUp, 1);
        }
      } else if (s.x0 == s.x1) {
        if (sub32(s.y1, s.y0) > 0) b.blockedRight = add32(b.blockedRight, 1);
        else b.blockedLeft = add32(b.blockedLeft, 1);
      }
    }
  }

  if (r & kDamage) {
    std::int32_t u = 0;
    // Protection stops only the life loss; stun and knock-back below still apply, and without a
    // defeat bit the blocks get the "no" labels.
    if (b.invincibility <= 0) {
      u = a.attack - b.defense;
      if (u < 0) u = 0;
      b.life = sub32(b.life, u);
      if (u > 0) b.flash = kDamageFlashTicks;
    }
    d = add32(d, u);
    std::int16_t v = trunc16(a.shock - b.endurance);
    if (v < 0) v = 0;
    if (b.stun == 0) b.stun = v;
    knockBack(a, b);
  }

  // Blocks run after the life change and before the reward test, so b's life is judged as they
  // leave it.
  if (r & kOthersBlock) RunBlock(b, d > 0 ? kLabelHit : kLabelNoHit, distance, relativeDirection, d);
  if (r & kOwnBlock) RunBlock(a, d > 0 ? kLabelDamage : kLabelNoDamage, distance, relativeDirection, d);

  // Only the contact that ends b's life rewards, once.
  if (!(b.life <= 0 && life0 > 0)) return;
  const std::int32_t px = sar32(b.previousX, 8);
  const std::int32_t py = sar32(b.previousY, 8);

  if (a.isCategory(kCategoryBounded) && b.defeatEffectType >= 0)
    createEffect(world, ObjectCategory::EF, b.defeatEffectType, px, py);
  const bool byShot = a.isCategory(kCategoryPlayerShot);
  if (byShot && b.dropType >= 0) createEffect(world, ObjectCategory::IT, b.dropType, px, py);

  const bool shotOnCharacter = byShot && b.isCategory(kCategoryCharacter);
  const bool playerOnItem = a.isCategory(kCategoryPlayer) && b.isCategory(kCategoryItem);
  if (!shotOnCharacter && !playerOnItem) return;

  std::int32_t score = b.score;
  std::int32_t multiplier = 100;
  if (score < 0) {
    score = 0;
  } else if (score > 0 && shotOnCharacter) {
    // Combo 2 with time 60 gives 6 * 25 + 6 = 156, so a score of 130 becomes 202, rounded down to
    // 200 below. The combo is updated only afterwards, so this defeat counts from the next one on.
    multiplier = add32(mul32(add32(ps.comboCount, 4), 25), div32(ps.comboTime, 10));
    score = div32(mul32(multiplier, score), 100);
    ps.comboTime = world.context.subWeapons.value(SubWeaponTable::kComboTime);
    ps.comboCount = add32(ps.comboCount, 1);
  }
  const std::int32_t figure = mul32(div32(score, 10), 10);

  // 100 means no bonus, as for items, so no multiplier is shown.
  if (multiplier != 100) {
    createEffect(world, ObjectCategory::EF, kMultiplierMarkType, px, sub32(py, 32));
    createDigits(world, multiplier, kMultiplierDigitType, px, sub32(py, 32), 11, 1);
  }
  if (figure != 0) createDigits(world, figure, kScoreDigitType, px, py, 13, 0);

  ps.score = add32(ps.score, figure);
}

}  // namespace pendulum
