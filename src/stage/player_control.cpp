// The player controller: one tick of input turned into the player character's behaviour.
#include <array>
#include <cstdlib>

#include "scene/game_context.h"
#include "stage/stage_scene.h"
#include "util/arith.h"
#include "world/game_object.h"
#include "world/geometry.h"

namespace pendulum {

using arith::add32;
using arith::mul32;
using arith::sar32;
using arith::sub32;
using arith::trunc16;
using resource::SubWeaponTable;

namespace {

constexpr std::int32_t kPauseScene = 9003;

enum InputBit : std::uint16_t {
  kBitUp = 0x1, kBitDown = 0x2, kBitLeft = 0x4, kBitRight = 0x8, kBitFire = 0x10, kBitSub = 0x20, kBitNextWeapon = 0x40,
  kBitPreviousWeapon = 0x80, kBitPause = 0x8000,
};

std::int32_t pixel(std::int32_t fixed) { return sar32(fixed, 8); }

// Adds the push of `force` in direction `angle` to the object's impulse.
void push(CGameObject& o, std::int32_t force, std::int32_t angle) {
  const geometry::Vector v = geometry::polar(force, angle);
  o.impulseX = trunc16(add32(o.impulseX, v.x));
  o.impulseY = trunc16(add32(o.impulseY, v.y));
}

// A new channel restarts the animation; the same channel changes nothing.
void switchChannel(CGameObject& o, std::int32_t channel) {
  if (o.channel == channel) return;
  o.channel = trunc16(channel);
  o.frameCounter = 0;
}

// The turn step while a direction has been held for `hold` ticks.
std::int32_t turnStep(std::int32_t hold) { return hold < 5 ? 1 : hold < 7 ? 2 : hold < 10 ? 4 : 6; }

}  // namespace

void StageScene::controlPlayer(const InputWord& live) {
  PlayerStatus& status = game.player;
  const SubWeaponTable& table = game.subWeapons;

  // Replay: play-back replaces the input; recording keeps it.
  InputWord input = live;
  if (playingBack() && replay.playBack(input, live)) {
    game.scenes.pushNext(setting.nextScene);
    game.scenes.finish(this);
  }
  if (recording()) replay.record(input);
  replay.advance();
  const std::uint16_t held = input.held, pressed = input.pressed;

  // The pause input opens the pause screen above the stage, which stays on screen beneath it, and
  // ends the controller's tick. The stage remembers it for the rest of this update (withdrawPause).
  if ((pressed & kBitPause) != 0) {
    if (game.scenes.openOverlay(kPauseScene, this) == 0) {
      visible = true;
      pauseOpened = game.scenes.current();
    }
    return;
  }

  // Sub-weapon selection: the next slot in the asked direction that holds stock.
  const std::int32_t current = status.subWeaponSlot & 3;
  auto search = [&](std::int32_t direction) {
    for (std::int32_t i = 1; i <= 4; ++i) {
      const std::int32_t s = (current + direction * i) & 3;
      if (status.slotStock[static_cast<std::size_t>(s)] > 0) return s;
    }
    return current;
  };
  std::int32_t slot = current;
  if ((pressed & kBitNextWeapon) != 0) slot = search(1);
  else if ((pressed & kBitPreviousWeapon) != 0) slot = search(-1);
  else if (status.slotStock[static_cast<std::size_t>(current)] == 0) slot = search(1);
  CGameObject* const mark = world.objectManager(ObjectCategory::EF).object(indicator);
  if (slot != current) {
    status.subWeaponSlot = slot;
    game.sounds.stopSound(54);
    indicatorTimer = 26;
    if (mark != nullptr) switchChannel(*mark, slot + 1);
    game.sounds.playSound(54, 0);
  }

  // The indicator rides above the player and hides again when its time is up.
  CGameObject* const d = playerObject();
  if (mark != nullptr && d != nullptr) {
    mark->currentX = d->previousX;
    mark->currentY = sub32(d->previousY, 40 * 256);
  }
  if (indicatorTimer < 0 && mark != nullptr) switchChannel(*mark, 0);
  indicatorTimer = sub32(indicatorTimer, 1);

  // Without control the controller stops here; a stunned player cannot act; low life sounds its
  // warning every 30 ticks.
  if (!controlEnabled || d == nullptr) return;
  if (d->stun > 0) {
    d->channel = 3;
    return;
  }
  if (d->life < 1000 && tick % 30 == 0) game.sounds.playSound(38, 0);

  // Direction votes over the 256 steering steps.
  std::array<std::int32_t, 256> votes{};
  std::int32_t j = (d->angle & 511) / 2;
  votes[static_cast<std::size_t>(j)] = 1;
  if (status.steeringLock <= 0) {
    auto vote = [&](std::uint16_t bit, std::size_t before, std::size_t axis, std::size_t after) {
      if ((held & bit) == 0) return;
      votes[before] += 7;
      votes[axis] += 10;
      votes[after] += 7;
    };
    vote(kBitRight, 224, 0, 32);
    vote(kBitDown, 32, 64, 96);
    vote(kBitLeft, 96, 128, 160);
    vote(kBitUp, 160, 192, 224);
  }
  std::int32_t m = 0;
  for (std::int32_t i = 1; i < 256; ++i)
    if (votes[static_cast<std::size_t>(i)] > votes[static_cast<std::size_t>(m)]) m = i;
  const std::int32_t best = votes[static_cast<std::size_t>(m)];

  // Walking on whatever the player stands on.
  if (d->onGround != 0) {
    if (m == 0 || m == 128) {
      applyBrake(*d, 10, 0);
      if (best >= 10) {
        d->channel = 1;
        push(*d, 50, m * 2);
      } else {
        d->channel = 2;
      }
    } else if (m > 128 && m < 192) {
      d->channel = best >= 10 ? 1 : 2;
      if (best >= 10) push(*d, 25, 256);
    } else if (m > 192 && m < 256) {
      d->channel = best >= 10 ? 1 : 2;
      if (best >= 10) push(*d, 25, 0);
    } else {
      d->channel = 2;
    }
  } else {
    d->channel = 0;
  }

  // Steering: the turn rate grows while a direction is held.
  if (best > 8) {
    status.directionHold = add32(status.directionHold, 1);
    std::int32_t t = turnStep(status.directionHold);
    if (status.subHold > 0 && t > 4) t = 4;
    if (std::abs(j - m) < t) t = 1;
    std::int32_t delta = (m - j) & 255;
    if (delta >= 128) delta -= 256;
    if (delta > 0 && delta <= 96) j += t;
    else if (delta < 0 && delta >= -96) j -= t;
    else if (delta != 0) j = m;
    d->angle = static_cast<std::int16_t>((j * 2) & 511);
  } else {
    status.directionHold = 0;
  }

  // Button counters and press buffers.
  if (status.inputLock <= 0) {
    auto count = [&](std::uint16_t bit, std::int32_t& hold, std::int32_t& buffer) {
      hold = (held & bit) != 0 ? add32(hold, 1) : 0;
      if ((pressed & bit) != 0) buffer = add32(buffer, 20);
    };
    count(kBitFire, status.fireHold, status.fireBuffer);
    count(kBitSub, status.subHold, status.subBuffer);
    count(kBitNextWeapon, status.hold6, status.buffer6);
    count(kBitPreviousWeapon, status.hold7, status.buffer7);
  }
  for (std::int32_t* buffer : {&status.fireBuffer, &status.subBuffer, &status.buffer6, &status.buffer7})
    if (*buffer > 40) *buffer = 40;

  // Shots leave from a point ahead of the player, wrapped into the play field.
  const std::int32_t dir = d->angle & 511;
  const std::int32_t x = pixel(d->previousX), y = pixel(d->previousY);
  const std::int32_t fieldLeft = pixel(arith::div32(sub32(world.camera.scrollWidth, world.camera.activityWidth), 2));
  const std::int32_t fieldWidth = pixel(world.camera.activityWidth);
  CObjectManager& effects = world.objectManager(ObjectCategory::EF);
  auto shoot = [&](std::int32_t type, std::int32_t distance, std::int32_t angle) {
    std::int32_t sx = add32(x, sar32(mul32(geometry::cosine(angle), distance), 16));
    const std::int32_t sy = add32(y, sar32(mul32(geometry::sine(angle), distance), 16));
    if (sx < fieldLeft) sx = add32(sx, fieldWidth);
    else if (sx > add32(fieldLeft, fieldWidth)) sx = sub32(sx, fieldWidth);
    effects.CreateChild(d, type, sx, sy, angle & 511, 0);
  };
  const std::int32_t chr = status.characterNumber;
  const std::int32_t backwards = (dir - 256) & 511;

  // The sub-weapon of the selected slot.
  if (status.subHold > 0) {
    const std::int32_t s = status.subWeaponSlot & 3;
    const std::int32_t w = table.value(SubWeaponTable::kSlotWeapon + 4 * chr + s);
    auto param = [&](int column) { return table.value(SubWeaponTable::paramIndex(column, w)); };
    const std::int32_t cost = param(SubWeaponTable::kCost);
    if (status.subWeaponCooldown > 0 || status.gauge < cost) {
      if (status.gauge < cost && (status.subHold == 1 || param(SubWeaponTable::kInputLock) == 0))
        game.sounds.playSound(55, 0);
    } else {
      std::int32_t type = sub32(add32(param(SubWeaponTable::kType), status.slotLevel[static_cast<std::size_t>(s)]), 1);
      if (param(SubWeaponTable::kInputLock) > 0 && status.subHold != 1) type = 0;
      const std::int32_t distance = param(SubWeaponTable::kDistance);
      if (type != 0) shoot(type, distance, dir);
      status.gauge = sub32(status.gauge, cost);
      push(*d, param(SubWeaponTable::kRecoil), backwards);
      status.subWeaponCooldown = param(SubWeaponTable::kCooldown);
      status.shotCooldown = param(SubWeaponTable::kShotCooldown);
      status.steeringLock = param(SubWeaponTable::kSteeringLock);
      status.inputLock = param(SubWeaponTable::kInputLock);
      d->invincibility = trunc16(param(SubWeaponTable::kInvulnerability));
      d->hidden = trunc16(param(SubWeaponTable::kHidden));
      if (param(SubWeaponTable::kStop) != 0) {
        d->velocityX = d->velocityY = 0;
        d->baseVelocityX = d->baseVelocityY = 0;
      }
      if (status.specialMode != 0) {
        if (type != 0) {
          shoot(type, 90, add32(dir, 34));
          shoot(type, 90, sub32(dir, 34));
        }
        push(*d, param(SubWeaponTable::kRecoil), backwards);
      }
    }
  }

  // The main shot.
  if ((status.fireHold > 0 || status.fireBuffer > 20) && status.shotCooldown <= 0 && d->life > 0) {
    const std::int32_t type = add32(table.value(SubWeaponTable::kMainShotType + chr), status.shotLevel);
    const std::int32_t recoil = table.value(SubWeaponTable::kMainShotRecoil + chr);
    shoot(type, 40, dir);
    if (status.specialMode != 0) {
      shoot(type, 90, add32(dir, 34));
      shoot(type, 90, sub32(dir, 34));
      push(*d, recoil / 4, backwards);
    } else {
      d->life = sub32(d->life, 10);
    }
    push(*d, recoil, backwards);
    const std::int32_t b = status.fireBuffer;
    const int which = b <= 30 ? 0 : b <= 33 ? 1 : 2;
    status.shotCooldown = table.value(SubWeaponTable::kMainShotCooldown + 3 * chr + which);
    if (which == 1) d->life = sub32(d->life, 2);
    if (which == 2) d->life = sub32(d->life, 5);
  }

  // The special mode: charged by holding both buttons, it drains life while it lasts.
  if (status.specialMode != 0) {
    d->life = sub32(d->life, 10);
    return;
  }
  if (status.charge > 10)
    effects.CreateChild(d, trunc16(table.value(SubWeaponTable::kChargeEffectType + chr)), x, y, 0, 0);
  if (status.charge > 110) {
    effects.CreateChild(d, trunc16(table.value(SubWeaponTable::kActivationEffectType + chr)), x, y, 0, 0);
    status.specialMode = 1;
    d->life = table.value(SubWeaponTable::kMaxEnergy + status.level);
    d->defense = 20;
    d->endurance = 100;
    status.gauge = table.value(SubWeaponTable::kGaugeMax);
  }
}

}  // namespace pendulum
