#include "stage/stage_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/game_context.h"
#include "stage/stage_rig.h"
#include "world/game_object.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::StageGame;

constexpr auto SC = ObjectCategory::SC, EF = ObjectCategory::EF, EC = ObjectCategory::EC, MO = ObjectCategory::MO;
// Stage tick t runs in update t + 3 of the run: the stage's initialisation, the loading screen's
// initialisation and its only update come first.
constexpr int kOffset = 3;

std::vector<std::vector<int>> live(StageScene& s, ObjectCategory c) {
  std::vector<std::vector<int>> out;
  for (const CGameObject& o : s.world.objectManager(c))
    if (o.inUse && o.alive) out.push_back({o.typeNumber(), o.previousX >> 8, o.previousY >> 8});
  return out;
}

bool hasObject(StageScene& s, ObjectCategory c, int type, int x, int y) {
  for (const auto& o : live(s, c))
    if (o == std::vector<int>{type, x, y}) return true;
  return false;
}

TEST(Stage, LoadsItsFilesSpawnsThePlayerAndStartsItsStage) {
  EventRig rig;
  StageGame game;
  game.extraSettings = "#setcharacter:5;\r\n";
  game.write(rig.game);
  rig.game.writeBytes("DataA\\map.map", testing::mapBytes(30, {{0, 0, 7}, {2, 9, 0x10005}, {29, 4, 0x40003}}));
  StageScene* s = testing::startStage(rig);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(rig.updates() - s->tick, static_cast<std::uint64_t>(kOffset));

  CGameObject* p = s->playerObject();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->typeNumber(), 0);
  EXPECT_EQ(p->angle, 128);
  EXPECT_EQ(rig.app().context().player.playerObject, p);
  EXPECT_EQ(s->setting.character, 0) << "the spawn stores character 0 whatever the file says";
  EXPECT_EQ(p->life, rig.app().context().subWeapons.value(resource::SubWeaponTable::kMaxEnergy));
  // The map's objects at their cell centres; the camera on the player.
  EXPECT_TRUE(hasObject(*s, MO, 7, 84, 264));
  EXPECT_TRUE(hasObject(*s, EC, 5, 516, 360));
  EXPECT_TRUE(hasObject(*s, ObjectCategory::IT, 3, 276, 240 + 24 + 48 * 29));
  EXPECT_EQ(s->world.camera.centerY >> 8, 1000);
  // The category words of a stage.
  EXPECT_EQ(s->world.objectManager(ObjectCategory::EA).categoryWord, 0x410000u);
  EXPECT_EQ(s->world.objectManager(EF).categoryWord, 0x80000u);
  // The launch effect of tick 0 and the fixed effect of the spawn.
  EXPECT_TRUE(hasObject(*s, EF, 8, 380, 700));
  EXPECT_TRUE(hasObject(*s, EF, 4, 300, 300));
}

TEST(Stage, TheClearTestWatchesTheStartLineFromTheFirstTick) {
  struct Case {
    std::int32_t startY;
    bool cleared;
  } cases[] = {{244, true}, {245, false}, {1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startY);
    EventRig rig;
    StageGame game;
    game.startY = c.startY;
    game.write(rig.game);
    StageScene* s = testing::startStage(rig);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cleared, c.cleared);
    EXPECT_FALSE(s->gameOver);
  }
}

TEST(Stage, TimeAndEnergyBonusesOfTheClear) {
  struct Case {
    std::uint32_t tick;
    std::int32_t life;
    std::uint32_t timeBonus, energyBonus;
  } cases[] = {{5000, 1, 11000, 50}, {7300, 10, 0, 50}, {7199, 11, 0, 100}, {7198, 5000, 10, 25000},
               // Life drained below 0 while charging: ((life + 9) / 10) x 50 truncates to 0 down to
               // life -18 and is negative from -19 on (-50 there), which pays nothing.
               {7198, -18, 10, 0}, {7198, -19, 10, 0}, {7198, -5000, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("tick " + std::to_string(c.tick) + ", life " + std::to_string(c.life));
    EventRig rig;
    StageGame game;
    game.write(rig.game);
    StageScene* s = testing::startStage(rig);
    ASSERT_NE(s, nullptr);
    CGameObject* p = s->playerObject();
    s->tick = c.tick;
    p->life = c.life;
    p->previousY = p->currentY = 244 * 256;
    rig.frame();
    ASSERT_TRUE(s->cleared);
    EXPECT_EQ(s->bonus[StageScene::kTime], c.timeBonus);
    EXPECT_EQ(s->bonus[StageScene::kEnergy], c.energyBonus);
    EXPECT_EQ(s->bonus[StageScene::kDistance], 0u);
  }
}

// The special mode switched on in the update of the clear, with the player already above the top
// line: the remaining distance is negative there, and so would be 100 x D.
TEST(Stage, ASpecialModeChangeAboveTheTopLinePaysNoDistanceBonus) {
  struct Case {
    std::int32_t y;  // the player's previous y, whole pixels
    std::uint32_t distanceBonus;
  } cases[] = {{244, 0}, {239, 0}, {100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EventRig rig;
    StageGame game;
    game.write(rig.game);
    StageScene* s = testing::startStage(rig);
    ASSERT_NE(s, nullptr);
    testing::runUntil(rig, s, StageScene::kControlTick + 1);
    ASSERT_TRUE(s->controlEnabled);
    PlayerStatus& status = rig.app().context().player;
    // Both buttons held long enough: the controller switches the special mode on this update.
    status.fireHold = status.subHold = 1;
    status.charge = 200;
    CGameObject* p = s->playerObject();
    p->previousY = p->currentY = c.y * 256;
    rig.frame();
    ASSERT_EQ(status.specialMode, 1);
    ASSERT_TRUE(s->cleared);
    EXPECT_EQ(s->bonus[StageScene::kDistance], c.distanceBonus);
  }
}

TEST(Stage, TheOpeningHoldsThePlayerUntilTheLaunchAndGivesControlAfterIt) {
  EventRig rig;
  StageGame game;
  game.write(rig.game);
  StageScene* s = testing::startStage(rig);
  ASSERT_NE(s, nullptr);
  CGameObject* p = s->playerObject();
  p->velocityY = -1000;  // would move it, but the opening holds it
  testing::runUntil(rig, s, 50);
  EXPECT_FALSE(hasObject(*s, EF, 140, -150, 700));
  rig.frame();  // tick 50: the title
  EXPECT_TRUE(hasObject(*s, EF, 140, -150, 700));
  testing::runUntil(rig, s, 351);  // ticks up to the launch
  EXPECT_EQ(p->previousY, 1000 * 256);
  EXPECT_EQ(p->velocityY, -4500);
  EXPECT_FALSE(s->controlEnabled);
  EXPECT_TRUE(hasObject(*s, EC, 44, 300, 1200));
  EXPECT_TRUE(hasObject(*s, MO, 50, 300, 900));
  rig.frame();  // tick 351: the player moves
  EXPECT_LT(p->previousY, 1000 * 256);
  testing::runUntil(rig, s, 360);
  EXPECT_FALSE(s->controlEnabled);
  rig.frame();
  EXPECT_TRUE(s->controlEnabled);
}

// Runs a stage whose player loses its life at stage tick 400, with Z pressed at the given stage
// ticks; returns the rig after `ticks` stage ticks.
struct GameOverRun {
  EventRig rig;
  StageScene* stage = nullptr;
  GameOverRun(std::int32_t continues, const std::vector<int>& pressTicks) {
    StageGame game;
    game.mapLines = 400;  // long enough that the launched player does not reach the top
    game.startY = 18000;
    game.write(rig.game);
    std::string script;
    for (int t : pressTicks) script += std::to_string(t + kOffset) + " press Z\n";
    rig.beforeScene = [](GameApp& app) {
      // A continue screen that leaves at once.
      app.scenes().catalogue().registerFactory(SceneClass::Continue, [](const CatalogueEntry&, GameContext& g) {
        struct Leave : Scene {
          using Scene::Scene;
          int initialize() override {
            game.scenes.finish(this);
            return 0;
          }
        };
        return std::make_unique<Leave>(g);
      });
    };
    stage = testing::startStage(rig, script);
    rig.app().context().player.continues = continues;
    testing::runUntil(rig, stage, 400);
    stage->playerObject()->life = 0;
    rig.frame();
    const CGameObject* p = stage->playerObject();
    deathX = p->previousX >> 8;
    deathY = p->previousY >> 8;
  }
  int deathX = 0, deathY = 0;
};

TEST(Stage, GameOverWithoutContinuesGoesToTheTitle) {
  struct Case {
    std::vector<int> presses;
    std::uint32_t titleTick;  // stage tick whose update returns to the title
  } cases[] = {
      {{}, 400 + 610},
      {{400 + 100}, 400 + 610},         // too early: ignored
      {{400 + 300}, 400 + 300 + 50},    // jumps to 560; the title 50 ticks later
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.titleTick);
    GameOverRun run(0, c.presses);
    ASSERT_TRUE(run.stage->gameOver);
    EXPECT_FALSE(run.stage->controlEnabled);
    EXPECT_TRUE(hasObject(*run.stage, EF, 111, run.deathX, run.deathY));
    EXPECT_FALSE(run.stage->playerObject()->alive);
    testing::runUntil(run.rig, run.stage, c.titleTick);
    EXPECT_EQ(run.rig.scenes().current(), run.stage);
    run.rig.frame();
    EXPECT_EQ(run.rig.scenes().currentNumber(), 9000);
  }
}

TEST(Stage, GameOverWithContinuesOpensTheContinueScreenThenRestarts) {
  GameOverRun run(2, {400 + 70});  // after q = 60: jumps to 560
  StageScene* s = run.stage;
  PlayerStatus& status = run.rig.app().context().player;
  status.score = 777;
  testing::runUntil(run.rig, s, 400 + 70 + 5);
  EXPECT_FALSE(s->continueShown);
  run.rig.frame();  // q = 565: the continue screen
  EXPECT_TRUE(s->continueShown);
  EXPECT_EQ(run.rig.scenes().currentNumber(), 9002);
  run.rig.frame();  // the continue screen leaves; the stage goes on
  EXPECT_EQ(run.rig.scenes().current(), s);
  testing::runUntil(run.rig, s, 400 + 70 + 70);  // q = 630
  run.rig.frame();
  EXPECT_EQ(run.rig.scenes().currentNumber(), 1101);
  EXPECT_NE(run.rig.scenes().current(), s) << "the stage starts over as a new scene";
  EXPECT_EQ(status.score, status.stageStartScore);
}

TEST(Stage, TallySkipsShowThenPayEverything) {
  EventRig rig;
  StageGame game;
  game.startY = 244;
  game.extraSettings = "#settimethreshold:2000;\r\n";
  game.write(rig.game);
  // Z at tally ticks 200 (show all) and 202 (pay all); the stage is cleared at its tick 0.
  StageScene* s = testing::startStage(
      rig, std::to_string(200 + kOffset) + " press Z\n" + std::to_string(202 + kOffset) + " press Z\n");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->cleared);
  PlayerStatus& status = rig.app().context().player;
  const std::int32_t scoreBefore = status.score;
  const std::uint32_t time = s->bonus[StageScene::kTime];
  const std::uint32_t energy = s->bonus[StageScene::kEnergy];
  EXPECT_EQ(time, 10000u);
  testing::runUntil(rig, s, 201);
  EXPECT_FALSE(s->allShown) << "the press of tick 200 completes the display on the next tick";
  rig.frame();
  EXPECT_TRUE(s->allShown);
  EXPECT_EQ(s->shownBonus[StageScene::kTime], time);
  EXPECT_EQ(s->shownBonus[StageScene::kEnergy], energy);
  EXPECT_FALSE(s->allPaid);
  testing::runUntil(rig, s, 203);
  EXPECT_FALSE(s->allPaid);
  rig.frame();
  EXPECT_TRUE(s->allPaid);
  EXPECT_EQ(status.score, scoreBefore + static_cast<std::int32_t>(time + energy));
  // 99 ticks after the payout the next scene follows.
  const std::uint32_t paidAt = static_cast<std::uint32_t>(s->allPaidAt);
  testing::runUntil(rig, s, paidAt + 99);
  EXPECT_EQ(rig.scenes().current(), s);
  rig.frame();
  EXPECT_EQ(rig.scenes().currentNumber(), 1102);
}

// ---- The player controller, called directly on a running stage ----

struct Controller {
  EventRig rig;
  StageScene* stage = nullptr;
  CGameObject* player = nullptr;
  PlayerStatus* status = nullptr;
  Controller() {
    StageGame game;
    game.startX = 300;
    game.write(rig.game);
    stage = testing::startStage(rig);
    player = stage->playerObject();
    status = &rig.app().context().player;
    stage->controlEnabled = true;
  }
  void control(std::uint16_t held, std::uint16_t pressed = 0) { stage->controlPlayer(InputWord{held, 0, pressed, 0}); }
};

TEST(PlayerControl, HoldingRightFromUpTurnsFasterTheLongerItIsHeld) {
  Controller c;
  c.player->angle = 384;  // step 192, up
  std::vector<int> steps;
  for (int i = 0; i < 21; ++i) {
    c.control(0x8);
    steps.push_back(c.player->angle / 2);
  }
  EXPECT_EQ(steps, (std::vector<int>{193, 194, 195, 196, 198, 200, 204, 208, 212, 218, 224, 230, 236, 242, 248, 254, 4,
                                     3, 2, 1, 0}));
}

TEST(PlayerControl, VotesPickTheTargetAndFarTurnsAreImmediate) {
  struct Case {
    std::uint16_t held;
    std::int16_t angle;
    int step;  // the steering step after one tick
  } cases[] = {
      {0x4, 0, 128},          // left while facing right: at once
      {0x1 | 0x8, 444, 223},        // up and right target 224: one step from 222
      {0x1 | 0x4 | 0x8, 300, 151},  // up, left and right: 160 and 224 tie, the lower wins
      {0, 100, 50},                 // nothing held: no turn
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.held);
    Controller c;
    c.player->angle = k.angle;
    c.control(k.held);
    EXPECT_EQ(c.player->angle / 2, k.step);
  }
}

TEST(PlayerControl, FireBufferGainsTwentyPerPressAndStopsAtForty) {
  Controller c;
  std::vector<int> buffers;
  for (int i = 0; i < 5; ++i) {
    c.status->tick(c.stage->world, false);
    const bool press = i % 2 == 0;
    c.control(press ? 0x10 : 0, press ? 0x10 : 0);
    buffers.push_back(c.status->fireBuffer);
  }
  EXPECT_EQ(buffers, (std::vector<int>{20, 19, 38, 37, 40}));
}

TEST(PlayerControl, AWeaponWithAnInputLockFiresOncePerPressButStillCostsWhileHeld) {
  // Slot 0 of character 0 holds weapon 0: type 34, cost 4000, cooldown 60, input lock 15.
  Controller c;
  auto shots = [&] {
    int n = 0;
    for (const CGameObject& o : c.stage->world.objectManager(EF))
      if (o.inUse && o.alive && o.mother == c.player && o.typeNumber() == 34) ++n;
    return n;
  };
  for (int t = 0; t < 70; ++t) {
    c.status->tick(c.stage->world, false);
    c.control(0x20, t == 0 ? 0x20 : 0);
    if (t == 0) {
      EXPECT_EQ(shots(), 1);
      EXPECT_EQ(c.status->gauge, 6000);
      EXPECT_EQ(c.status->inputLock, 15);
    }
  }
  EXPECT_EQ(shots(), 1) << "held on: the second shot after the cooldown creates nothing";
  EXPECT_EQ(c.status->gauge, 2000) << "but it is paid for";
}

TEST(PlayerControl, ShotsWrapIntoThePlayField) {
  Controller c;
  c.player->previousX = c.player->currentX = 80 * 256;
  c.player->angle = 256;  // left
  c.status->fireHold = 0;
  c.control(0x10, 0x10);
  bool found = false;
  for (const CGameObject& o : c.stage->world.objectManager(EF))
    if (o.inUse && o.alive && o.mother == c.player && (o.previousX >> 8) == 520) found = true;
  EXPECT_TRUE(found) << "a spawn point at x 40 lands at 520";
}

TEST(PlayerControl, PauseOpensItsScreenAndStopsTheTick) {
  Controller c;
  c.player->angle = 0;
  c.stage->controlPlayer(InputWord{0x4 | 0x8000, 0, 0x8000, 0});
  EXPECT_EQ(c.player->angle, 0) << "nothing else happens in a paused tick";
  EXPECT_EQ(c.rig.scenes().currentNumber(), 9003);
  for (const std::string& text : c.rig.dialogTexts())
    EXPECT_EQ(text.find("9003"), std::string::npos) << "the pause screen is built: " << text;
  ASSERT_NE(c.rig.scenes().current(), nullptr);
  EXPECT_EQ(c.rig.scenes().current()->beneath, c.stage);
  EXPECT_TRUE(c.stage->visible) << "the stage stays on screen beneath it";
  EXPECT_FALSE(c.stage->active);
}

}  // namespace
}  // namespace pendulum
