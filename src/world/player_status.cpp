/*
 * Tracks a player's progress and timers through a game: shot and slot levels, score, level, gauge,
 * charge and combo. newGame sets the starting values and goes on to startStage, which takes a
 * snapshot that restoreStageStart can bring back. Once per call, tick compares the power count and
 * slot stocks with those at the end of the previous tick; a difference counts as a pickup and may
 * raise a level and create an effect. Level limits come from the table and are looked up again
 * whenever the level changes.
 */
#include "world/player_status.h"

#include "world/random.h"
#include "world/game_object.h"
#include "world/object_manager.h"
#include "world/world.h"
#include "resource/subweapon/sub_weapon_table.h"
#include "util/arith.h"

namespace pendulum {

using arith::add32;
using arith::div32;
using arith::mul32;
using arith::sar32;
using arith::sub32;
using resource::SubWeaponTable;

namespace {

constexpr std::int32_t kLevelUpEffectType = 18;
// First of ten consecutive types, one for each digit: digit 3 is type 23.
constexpr std::int32_t kScoreDigitType = 20;
constexpr std::int32_t kCharacters = 3;

// A negative value is also brought to 0.
void countDown(std::int32_t& v) {
  if (v > 0) --v;
  else v = 0;
}

}  // namespace

// Level 0 starts from 0 without a table entry; at level 3 the two limits are entries 3 and 4. Call
// this after every change of level, since tick compares the score with the stored limit.
void PlayerStatus::recomputeThresholds() {
  if (level == 0) {
    currentThreshold = 0;
  } else {
    currentThreshold = table_->value(SubWeaponTable::kLevelThreshold + level);
  }
  nextThreshold = table_->value(SubWeaponTable::kLevelThreshold + level + 1);
}

void PlayerStatus::newGame() {
  level = 0;
  score = 0;
  powerCount = 0;
  shotLevel = 0;
  subWeaponSlot = 0;
  slotLevel = {1, 0, 0, 0};
  slotStock = {1, 0, 0, 0};
  continues = 3;
  recomputeThresholds();
  // Has to come last, as it records the values set above as the stage's starting state.
  startStage();
}

void PlayerStatus::startStage() {
  directionHold = 0;
  fireHold = subHold = hold6 = hold7 = 0;
  fireBuffer = subBuffer = buffer6 = buffer7 = 0;
  inputLock = 0;
  steeringLock = 0;
  shotCooldown = 0;
  subWeaponCooldown = 0;
  comboTime = 0;
  comboCount = 0;
  specialMode = 0;
  charge = 0;
  gauge = table_->value(SubWeaponTable::kGaugeMax);
  stageStart = current();
  // Makes the first tick see no difference, so what the player brings into the stage is not taken
  // for a pickup.
  previousTick = current();
  stageStartLevel = level;
  stageStartScore = score;
  recomputeThresholds();
  // The same seed each time makes every stage start from the same random state.
  random_->seed(0);
}

// previousTick is not touched, so a tick without startStage in between would treat a changed count
// as a pickup.
void PlayerStatus::restoreStageStart() {
  shotLevel = stageStart.shotLevel;
  powerCount = stageStart.powerCount;
  slotLevel = stageStart.slotLevel;
  slotStock = stageStart.slotStock;
  score = stageStartScore;
  level = stageStartLevel;
  recomputeThresholds();
}

void PlayerStatus::tick(World& stage, bool stageCleared) {
  const SubWeaponTable& t = *table_;
  CObjectManager& effects = stage.objectManager(ObjectCategory::EF);
  CGameObject* const player = playerObject;
  const std::int32_t playerX = player != nullptr ? sar32(player->previousX, 8) : 0;
  const std::int32_t playerY = player != nullptr ? sar32(player->previousY, 8) : 0;
  // The power-up effect of this character; characters outside the table have none.
  const std::int32_t powerUpType =
      characterNumber >= 0 && characterNumber < kCharacters ? t.value(SubWeaponTable::kPowerUpEffectType + characterNumber)
                                                            : -1;
  auto powerUpEffect = [&](std::int32_t channel) {
    if (player != nullptr && powerUpType >= 0) effects.CreateObject(powerUpType, playerX, playerY - 30, 0, channel);
  };

  // Count-downs.
  countDown(fireBuffer);
  countDown(subBuffer);
  countDown(buffer6);
  countDown(buffer7);
  countDown(shotCooldown);
  countDown(subWeaponCooldown);
  countDown(steeringLock);
  countDown(inputLock);

  // Gauge.
  const std::int32_t gaugeMax = t.value(SubWeaponTable::kGaugeMax);
  // The gauge refills only while subHold is 0, eight times as fast in special mode: a rate of 3
  // becomes 24. The clamp below trims any overshoot.
  if (subHold == 0 && gauge < gaugeMax) {
    const std::int32_t regen = t.value(SubWeaponTable::kGaugeRegen);
    gauge = add32(gauge, specialMode ? mul32(regen, 8) : regen);
  }
  if (gauge > gaugeMax) gauge = gaugeMax;

  // Charge.
  if (fireHold > 0 && subHold > 0 && !specialMode) charge = add32(charge, 1);
  else charge = 0;

  // Power count and shot level.
  if (powerCount != previousTick.powerCount) {
    // A previous count of 9 means the power was already full, so the count is put back to 9 with
    // no effect shown. Otherwise the shot level rises by one step at most: going from 2 to 7 at
    // level 0 gives level 1, and level 2 waits for the next change.
    if (previousTick.powerCount != 9) {
      const std::int32_t before = shotLevel;
      if (shotLevel == 0 && powerCount >= 3) shotLevel = 1;
      else if (shotLevel == 1 && powerCount >= 6) shotLevel = 2;
      else if (shotLevel == 2 && powerCount >= 9) shotLevel = 3;
      else if (shotLevel == 3) powerCount = 9;
      powerUpEffect(shotLevel != before ? 1 : 0);
    } else {
      powerCount = 9;
    }
  }

  // Slots.
  for (std::size_t s = 0; s < kSlots; ++s) {
    // Each slot has its own pair of effect channels after 0 and 1, which the shot power uses: slot
    // 0 has 2 and 3, slot 1 has 4 and 5. The odd one means the level rose.
    const std::int32_t m = 2 * (static_cast<std::int32_t>(s) + 1);
    if (slotStock[s] != previousTick.slotStock[s] && previousTick.slotStock[s] != 6) {
      const std::int32_t before = slotLevel[s];
      if (slotLevel[s] == 0 && slotStock[s] >= 1) slotLevel[s] = 1;
      else if (slotLevel[s] == 1 && slotStock[s] >= 3) slotLevel[s] = 2;
      else if (slotLevel[s] == 2 && slotStock[s] >= 6) slotLevel[s] = 3;
      else if (slotLevel[s] == 3) slotStock[s] = 6;
      powerUpEffect(slotLevel[s] != before ? m + 1 : m);
    } else if (slotLevel[s] == 3) {
      // At level 3 the stock is held at 6, so a drop from 6 to 5 is undone in the same tick.
      slotStock[s] = 6;
    }
  }

  // Level up, one level per tick at most; the maximum energy list ends at kMaxLevel.
  if (score > nextThreshold && level < kMaxLevel) {
    level += 1;
    const std::int32_t energy = t.value(SubWeaponTable::kMaxEnergy + level);
    // A level up also refills life to the new maximum.
    if (player != nullptr) player->maxLife = player->life = energy;
    recomputeThresholds();
    if (stageCleared)
      effects.CreateObject(kLevelUpEffectType, add32(sar32(stage.camera.centerX, 8), 210), add32(sar32(stage.camera.centerY, 8), 100),
                           0, 0);
    else if (player != nullptr)
      effects.CreateObject(kLevelUpEffectType, playerX, playerY, 0, 0);
  }

  // Life above the maximum turns into score, in whole tens.
  if (player != nullptr) {
    const std::int32_t maxEnergy = t.value(SubWeaponTable::kMaxEnergy + level);
    if (player->life > maxEnergy) {
      // With life 137 and a maximum of 100, the excess of 37 gives 30 points and the other 7 are
      // lost. An excess below 10 gives no points and no digits, but life is still cut.
      const std::int32_t bonus = mul32(div32(sub32(player->life, maxEnergy), 10), 10);
      score = add32(score, bonus);
      const std::int32_t x = add32(sar32(stage.camera.centerX, 8), 360);
      const std::int32_t y = sub32(sar32(stage.camera.centerY, 8), 60);
      std::int32_t i = 0;
      // Digits are created from the lowest up, each 15 pixels further left: 30 places a 0 at x and
      // a 3 at x - 15.
      for (std::int32_t v = bonus; v > 0; v /= 10, ++i)
        effects.CreateObject(kScoreDigitType + v % 10, sub32(x, 15 * i), y, 0, 0);
      player->life = maxEnergy;
    }
  }

  // Combo.
  if (comboTime > 0) {
    // Long combo times run down faster: 120 loses 1 + 240 / 100 = 3 and becomes 117, while below
    // 50 the loss is 1 per tick.
    comboTime = sub32(comboTime, add32(1, div32(mul32(2, comboTime), 100)));
    if (comboTime <= 0) {
      comboTime = 0;
      comboCount = 0;
    }
  }

  // The power count and stocks as they stand: the next tick compares against them to find pickups.
  previousTick = current();
}

}  // namespace pendulum
