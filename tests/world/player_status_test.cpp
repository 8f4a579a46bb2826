/*
 * Tests the player's progress state through its one tick step. The fixture puts a player object
 * into a world and starts a new game; a test then changes counters or the score, calls tick and
 * reads the state and the effect objects that tick created in EF. Power-ups and slot stock raise
 * weapon levels, score raises the player level, and timers run down. startStage takes the snapshot
 * that restoreStageStart brings back.
 */
#include "world/player_status.h"

#include <gtest/gtest.h>

#include "world/random.h"
#include "world/object_fixture.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::ObjectWorld;
using testing::TempGameFolder;
using Objects = std::vector<std::tuple<int, int, int>>;
constexpr auto EF = ObjectCategory::EF;
constexpr auto SC = ObjectCategory::SC;

// A stage with a player at (300, 5000) and a fresh game.
class Status : public ::testing::Test {
 protected:
  // Life 5000 is the maximum at level 0, so a plain tick neither turns life into score nor creates
  // digits.
  Status() : w(32) {
    player = &w.create(SC, 0, 300, 5000);
    ps.newGame();
    ps.playerObject = player;
    player->life = 5000;
  }
  void tick(bool cleared = false) { ps.tick(w.world, cleared); }
  // Ends the effects by flag, without Kill, and reaps them so that the next look at the live
  // effects finds new ones only.
  void clearEffects() {
    for (CGameObject& o : w[EF]) o.alive = 0;
    w[EF].Reap();
  }

  // The order matters: the world is built after the game folder and destroyed before it, and ps
  // refers into w.
  TempGameFolder g;
  ObjectWorld w;
  PlayerStatus& ps = w.status;
  CGameObject* player = nullptr;
};

TEST_F(Status, NewGameAndStageStart) {
  EXPECT_EQ(ps.level, 0);
  EXPECT_EQ(ps.currentThreshold, 0);
  EXPECT_EQ(ps.nextThreshold, 50000);
  EXPECT_EQ(ps.slotLevel, (std::array<std::int32_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(ps.slotStock, (std::array<std::int32_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(ps.continues, 3);
  EXPECT_EQ(ps.gauge, 10000);
  EXPECT_EQ(ps.stageStart, ps.current());
  EXPECT_EQ(ps.previousTick, ps.current());

  ps.fireBuffer = 5, ps.comboCount = 3, ps.specialMode = 1, ps.charge = 9, ps.gauge = 0;
  ps.level = 2;
  ps.startStage();
  EXPECT_EQ(ps.fireBuffer, 0);
  EXPECT_EQ(ps.comboCount, 0);
  EXPECT_EQ(ps.specialMode, 0);
  EXPECT_EQ(ps.charge, 0);
  EXPECT_EQ(ps.gauge, 10000);
  EXPECT_EQ(ps.currentThreshold, 120000);
  EXPECT_EQ(ps.nextThreshold, 210000);
  EXPECT_EQ(ps.stageStartLevel, 2);
}

TEST_F(Status, StageStartReseedsTheRandomGenerator) {
  RandomGenerator fresh;
  fresh.seed(0);
  // Moves the generator off its seeded state, so a start that failed to reseed would show.
  for (int i = 0; i < 5; ++i) w.context.random.next();
  ps.startStage();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.context.random.next(), fresh.next());
}

TEST_F(Status, RestoreStageStart) {
  ps.score = 1000;
  ps.startStage();
  ps.score = 99999;
  ps.level = 1;
  ps.shotLevel = 2;
  ps.slotStock[2] = 4;
  ps.continues = 1;
  ps.restoreStageStart();
  EXPECT_EQ(ps.score, 1000);
  EXPECT_EQ(ps.level, 0);
  EXPECT_EQ(ps.nextThreshold, 50000);
  EXPECT_EQ(ps.shotLevel, 0);
  EXPECT_EQ(ps.slotStock[2], 0);
  // Continues are left out of the restore, so one that was spent stays spent.
  EXPECT_EQ(ps.continues, 1);
}

TEST_F(Status, CountDownsGaugeAndCharge) {
  // Counters stop at 0, and a negative one is set to 0, as buffer7 shows with -4.
  ps.fireBuffer = 2, ps.subBuffer = 0, ps.buffer6 = 1, ps.buffer7 = -4;
  ps.shotCooldown = 1, ps.subWeaponCooldown = 3, ps.steeringLock = 1, ps.inputLock = 1;
  ps.gauge = 9990;
  tick();
  EXPECT_EQ(ps.fireBuffer, 1);
  EXPECT_EQ(ps.subBuffer, 0);
  EXPECT_EQ(ps.buffer7, 0);
  EXPECT_EQ(ps.subWeaponCooldown, 2);
  EXPECT_EQ(ps.gauge, 10000) << "regeneration stops at the maximum";

  ps.gauge = 100;
  ps.subHold = 1;
  tick();
  EXPECT_EQ(ps.gauge, 100) << "no regeneration while the sub button is held";
  ps.subHold = 0;
  ps.specialMode = 1;
  tick();
  EXPECT_EQ(ps.gauge, 100 + 8 * 30);

  ps.fireHold = ps.subHold = 1;
  tick();
  EXPECT_EQ(ps.charge, 0) << "no charge in special mode";
  ps.specialMode = 0;
  // Charge grows by one per tick while both buttons are held and falls to 0 when fire is let go.
  tick();
  tick();
  EXPECT_EQ(ps.charge, 2);
  ps.fireHold = 0;
  tick();
  EXPECT_EQ(ps.charge, 0);
}

TEST_F(Status, PowerUpsRaiseTheShotLevel) {
  // Channel 1 when the shot level changed on that tick, else 0; at (player x, player y - 30).
  const std::int32_t expectedChannel[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // The shot level rises at 3, 6 and 9 power-ups, one level each time.
  for (int n = 1; n <= 9; ++n) {
    clearEffects();
    ps.powerCount += 1;
    tick();
    ASSERT_EQ(w.live(EF), (Objects{{16, 300, 4970}})) << n;
    EXPECT_EQ(w[EF].object(0)->channel, expectedChannel[n - 1]) << n;
  }
  EXPECT_EQ(ps.shotLevel, 3);
  // Once full, further power-ups are held at 9 and show nothing.
  clearEffects();
  ps.powerCount = 10;
  tick();
  EXPECT_EQ(ps.powerCount, 9);
  EXPECT_TRUE(w.live(EF).empty());
}

TEST_F(Status, SlotsLevelUpAndStayFullAtLevelThree) {
  // Slot 1: stock 1 -> level 1 (channel 5 = 4 + 1), stock 2 -> channel 4, stock 3 -> level 2.
  const std::pair<int, int> steps[] = {{1, 5}, {1, 4}, {2, 5}};
  int expectedLevel[] = {1, 1, 2};
  for (int i = 0; i < 3; ++i) {
    clearEffects();
    ps.slotStock[1] += 1;
    tick();
    EXPECT_EQ(ps.slotLevel[1], expectedLevel[i]);
    ASSERT_EQ(w.live(EF).size(), 1u);
    EXPECT_EQ(w[EF].object(0)->channel, steps[i].second);
  }
  // A slot at level 3 keeps its stock at 6 whatever is collected.
  ps.slotLevel[3] = 3;
  // The stock is forced both ways, up from 2 and down from 9.
  ps.slotStock[3] = 2;
  tick();
  EXPECT_EQ(ps.slotStock[3], 6);
  ps.slotStock[3] = 9;
  tick();
  EXPECT_EQ(ps.slotStock[3], 6);
}

TEST_F(Status, LevelRisesOneStepPerTick) {
  ps.score = 130000;  // beyond the thresholds of levels 1 and 2
  tick();
  EXPECT_EQ(ps.level, 1);
  EXPECT_EQ(player->life, 5200);
  EXPECT_EQ(player->maxLife, 5200);
  EXPECT_EQ(ps.currentThreshold, 50000);
  EXPECT_EQ(ps.nextThreshold, 120000);
  EXPECT_EQ(w.live(EF), (Objects{{18, 300, 5000}}));
  tick();
  EXPECT_EQ(ps.level, 2);
  // 130000 is below the next threshold of 210000, so the level stays at 2.
  tick();
  EXPECT_EQ(ps.level, 2);

  // A cleared stage shows the effect at the camera instead.
  clearEffects();
  ps.score = 300000;
  tick(true);
  EXPECT_EQ(w.live(EF), (Objects{{18, 510, 5100}}));
}

TEST_F(Status, LevelStopsAtTheEndOfTheEnergyList) {
  ps.level = 60;
  ps.recomputeThresholds();
  EXPECT_EQ(ps.nextThreshold, 52000000);
  ps.score = 60000000;
  player->life = 99999;
  tick();
  EXPECT_EQ(ps.level, 60);
  EXPECT_EQ(player->life, 99999);
}

TEST_F(Status, LifeAboveTheMaximumTurnsIntoScore) {
  player->life = 5234;
  tick();
  // The surplus of 234 counts in tens, giving 230. The effect type is 20 plus the digit, so 0, 3,
  // 2 from the right are 20, 23, 22.
  EXPECT_EQ(ps.score, 230);
  EXPECT_EQ(player->life, 5000);
  // Units at (camera x + 360, camera y - 60), each higher digit 15 pixels further left.
  EXPECT_EQ(w.live(EF), (Objects{{20, 660, 4940}, {23, 645, 4940}, {22, 630, 4940}}));
}

TEST_F(Status, ComboTimeRunsOut) {
  ps.comboTime = 100;
  ps.comboCount = 4;
  std::vector<std::int32_t> times;
  // The time drops by 3 and then by 2, so the loop runs until 0 instead of a fixed number of
  // ticks.
  while (ps.comboTime > 0) {
    tick();
    times.push_back(ps.comboTime);
    if (ps.comboTime > 0) {
      EXPECT_EQ(ps.comboCount, 4);
    }
  }
  EXPECT_EQ(times[0], 97);
  EXPECT_EQ(times[1], 95);
  EXPECT_EQ(times.back(), 0);
  EXPECT_EQ(ps.comboCount, 0);
}

// Shot level and player level still rise without the object; only the effects are missing.
TEST_F(Status, WithoutAPlayerObjectNothingIsCreated) {
  ps.playerObject = nullptr;
  ps.powerCount = 3;
  ps.score = 60000;
  tick();
  EXPECT_EQ(ps.shotLevel, 1);
  EXPECT_EQ(ps.level, 1);
  EXPECT_TRUE(w.live(EF).empty());
}

}  // namespace
}  // namespace pendulum
