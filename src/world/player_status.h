#pragma once
// The game-wide record of the player: score and level, shot level and power-ups, the four
// sub-weapon slots, the gauge, continues, the character, the special mode and the per-tick
// button counters of the player controller. One exists for the whole run, in the world context;
// stages, the player controller, the display and the objects' contact reactions reach it there.
#include <array>
#include <cstdint>

namespace pendulum {

class CGameObject;
class RandomGenerator;
class World;
namespace resource {
class SubWeaponTable;
}

class PlayerStatus {
 public:
  static constexpr int kSlots = 4;
  static constexpr std::int32_t kMaxLevel = 60;  // the last entry of the maximum energy list

  // The status reads thresholds, gauge values and effect types from `table` and re-seeds `random`
  // at every stage start; both must outlive it.
  PlayerStatus(const resource::SubWeaponTable& table, RandomGenerator& random) : table_(&table), random_(&random) {}

  // The ten values copied at stage start and after every tick.
  struct Snapshot {
    std::int32_t shotLevel = 0;
    std::int32_t powerCount = 0;
    std::array<std::int32_t, kSlots> slotLevel{};
    std::array<std::int32_t, kSlots> slotStock{};
    bool operator==(const Snapshot&) const = default;
  };

  // Level 0, score 0, slot 0 at level 1 with stock 1, three continues; then startStage().
  void newGame();
  // Clears the per-stage counters, fills the gauge, takes the stage-start and previous-tick
  // copies, recomputes the thresholds and re-seeds the motion scripts' random generator with 0.
  void startStage();
  // Back to the values the current stage began with (after a continue).
  void restoreStageStart();
  // One stage tick: count-downs, gauge, charge, power-ups, slots, level, life overflow, combo.
  // Effects go to the stage's EF manager; `stageCleared` moves the level-up effect to the camera.
  void tick(World& stage, bool stageCleared);
  // Current and next thresholds from the level.
  void recomputeThresholds();

  Snapshot current() const { return {shotLevel, powerCount, slotLevel, slotStock}; }

  std::int32_t directionHold = 0;
  std::int32_t fireHold = 0, subHold = 0, hold6 = 0, hold7 = 0;
  std::int32_t fireBuffer = 0, subBuffer = 0, buffer6 = 0, buffer7 = 0;
  std::int32_t inputLock = 0;
  std::int32_t steeringLock = 0;
  std::int32_t shotCooldown = 0;
  std::int32_t shotLevel = 0;   // 0-3
  std::int32_t powerCount = 0;  // 0-9
  std::int32_t subWeaponSlot = 0;
  std::int32_t gauge = 0;
  std::int32_t subWeaponCooldown = 0;
  std::array<std::int32_t, kSlots> slotLevel{};  // 0-3
  std::array<std::int32_t, kSlots> slotStock{};  // 0-6
  Snapshot stageStart;
  Snapshot previousTick;
  std::int32_t level = 0;
  std::int32_t score = 0;
  std::int32_t nextThreshold = 0;
  std::int32_t currentThreshold = 0;
  std::int32_t stageStartLevel = 0;
  std::int32_t stageStartScore = 0;
  std::int32_t comboTime = 0;
  std::int32_t comboCount = 0;
  std::uint8_t specialMode = 0;
  std::int32_t charge = 0;
  CGameObject* playerObject = nullptr;
  std::int32_t continues = 0;
  std::int32_t characterNumber = 0;

 private:
  const resource::SubWeaponTable* table_;
  RandomGenerator* random_;
};


}  // namespace pendulum
