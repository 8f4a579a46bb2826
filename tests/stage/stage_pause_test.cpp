// The pause input pressed in the very update in which a stage ends or opens an overlay of its own:
// the end or the other overlay is carried out, the pause screen is dropped, and every live scene
// stays in the chain the manager runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "scene/game_context.h"
#include "stage/boss_stage_scene.h"
#include "stage/fall_test_scene.h"
#include "stage/stage_rig.h"
#include "world/game_object.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::TempGameFolder;

constexpr std::int32_t kStandIn = 9002;  // the overlay the stages open: leaves on its first update
constexpr std::int32_t kPause = 9003;

void writeObjectFiles(TempGameFolder& g, const std::string& enemyTypes = "") {
  g.writeText("Object\\sc.txt", testing::objectFile(4, 4));
  g.writeText("Object\\sb.txt", testing::objectFile(16, 256));
  g.writeText("Object\\ec.txt", testing::objectFile(16, 64, enemyTypes));
  g.writeText("Object\\eb.txt", testing::objectFile(16, 16));
  g.writeText("Object\\mo.txt", testing::objectFile(64, 64));
  g.writeText("Object\\ef.txt", testing::objectFile(400, 256));
  g.writeText("Object\\it.txt", testing::objectFile(16, 16));
  g.writeText("Object\\ea.txt", testing::objectFile(4, 4));
}

std::string objectSettings() {
  std::string s;
  for (const char* c : {"ec", "eb", "sc", "sb", "mo", "ef", "it", "ea"})
    s += std::string("#setobjm_") + c + ":Object\\" + c + ".txt;\r\n";
  return s;
}

// A boss stage (scene 1201) with `bosses` bosses of 1000 life that nothing can hit.
void writeBossStage(TempGameFolder& g, int bosses, const std::string& extra) {
  std::string s = "#setmapdata:DataB\\map.map;\r\n#setstartpoint:300,1000;\r\n#setnextscene:1102;\r\n" + objectSettings();
  for (int i = 0; i < bosses; ++i) s += "#addboss:1,0,300," + std::to_string(400 + 50 * i) + ";\r\n";
  g.writeText("DataB\\01_StageSetting.txt", s + extra);
  g.writeBytes("DataB\\map.map", testing::mapBytes(30));
  writeObjectFiles(g, "#setparam:1,0,1000,1000;\r\n");
}

// The fall test (scene 1) without bosses: cleared in its first update.
void writeFallTest(TempGameFolder& g) {
  g.writeText("DataB\\img.txt", "");
  g.writeText("DataB\\snd.txt", "");
  g.writeText("DataB\\FallTest.txt",
              "#setnextscene:1102;\r\n#setimageload:DataB\\img.txt;\r\n#setsoundload:DataB\\snd.txt;\r\n" + objectSettings());
  writeObjectFiles(g);
}

struct Scenario {
  const char* name;
  std::function<void(TempGameFolder&)> write;
  std::int32_t scene;
  // Called before every frame while the stage is current (a lost life, the continues).
  std::function<void(StageScene&, PlayerStatus&)> poke;
  // True when the update wanted is one in which the stage finishes (else it opens an overlay).
  bool ends;
};

// One run of a scenario with the pause input pressed in the updates given.
struct PauseRun {
  EventRig rig;
  StageScene* stage = nullptr;

  PauseRun(const Scenario& s, const std::vector<std::uint64_t>& pauseUpdates) {
    s.write(rig.game);
    std::string script;
    for (std::uint64_t u : pauseUpdates) script += std::to_string(u) + " press ESCAPE\n";
    rig.beforeScene = [](GameApp& app) {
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
    stage = testing::startScene<StageScene>(rig, s.scene, script);
  }

  // Runs until the update in which the stage finishes or opens an overlay (as `s` asks); returns
  // the number of that update, or 0 when it never comes.
  std::uint64_t runToTheUpdate(const Scenario& s, std::uint64_t limit = 5000) {
    while (rig.updates() < limit) {
      if (rig.scenes().current() == stage) s.poke(*stage, rig.app().context().player);
      const std::uint64_t u = rig.updates();
      rig.frame();
      if (s.ends ? !stage->alive : rig.scenes().current() != stage) return u;
    }
    return 0;
  }

  // Runs up to and including update `u`.
  void runThrough(const Scenario& s, std::uint64_t u) {
    while (rig.updates() <= u) {
      if (rig.scenes().current() == stage) s.poke(*stage, rig.app().context().player);
      rig.frame();
    }
  }

  // Whether every live scene is on the chain from the current scene down, once the finished ones
  // have been removed.
  bool noSceneOrphaned() {
    rig.scenes().removeFinished();
    std::size_t chain = 0;
    for (const Scene* s = rig.scenes().current(); s != nullptr; s = s->beneath) ++chain;
    return chain == rig.scenes().liveCount();
  }
};

void noPoke(StageScene&, PlayerStatus&) {}

// The player loses its life at stage tick 400 with two continues left.
void loseAt400(StageScene& s, PlayerStatus& status) {
  if (s.tick != 400) return;
  status.continues = 2;
  if (CGameObject* p = s.playerObject()) p->life = 0;
}

std::vector<Scenario> scenarios() {
  auto plain = [](std::int32_t startY, std::uint32_t lines, const std::string& extra) {
    return [=](TempGameFolder& g) {
      testing::StageGame game;
      game.startY = startY;
      game.mapLines = lines;
      game.extraSettings = extra;
      game.write(g);
    };
  };
  const std::string before = "#seteventbefore:" + std::to_string(kStandIn) + ";\r\n";
  const std::string after = "#seteventafter:" + std::to_string(kStandIn) + ";\r\n";
  return {
      // The four ends.
      {"the end of a stage's tally", plain(244, 30, ""), 1101, noPoke, true},
      {"the restart after a continue (q 630)", plain(18000, 400, ""), 1101, loseAt400, true},
      {"the end of the fall test's tally", writeFallTest, 1, noPoke, true},
      {"the end of a boss stage's tally", [](TempGameFolder& g) { writeBossStage(g, 0, ""); }, 1201, noPoke, true},
      // The stages' own overlays.
      {"a stage's event before (tick 410)", plain(1000, 30, before), 1101, noPoke, false},
      {"a stage's event after (q 45)", plain(244, 30, after), 1101, noPoke, false},
      {"the continue screen (q 565)", plain(18000, 400, ""), 1101, loseAt400, false},
      {"a boss stage's event before (tick 470)", [=](TempGameFolder& g) { writeBossStage(g, 1, before); }, 1201,
       noPoke, false},
      {"a boss stage's event after (q 270)", [=](TempGameFolder& g) { writeBossStage(g, 0, after); }, 1201, noPoke,
       false},
  };
}

TEST(StagePause, APausePressedInTheUpdateOfAnEndOrAnOverlayGivesWayToIt) {
  for (const Scenario& s : scenarios()) {
    SCOPED_TRACE(s.name);
    // Without a pause: the update in which it happens, and what is current after it. (One run at
    // a time: the input manager is one per process.)
    std::uint64_t u = 0;
    std::int32_t after = 0;
    {
      PauseRun plain(s, {});
      ASSERT_NE(plain.stage, nullptr);
      u = plain.runToTheUpdate(s);
      ASSERT_GT(u, 0u) << "it never happened";
      after = plain.rig.scenes().currentNumber();
      ASSERT_NE(after, kPause);
      EXPECT_TRUE(plain.noSceneOrphaned());
    }

    // The pause input one update earlier opens the pause screen: the controller sees the press.
    {
      PauseRun early(s, {u - 1});
      ASSERT_NE(early.stage, nullptr);
      early.runThrough(s, u - 1);
      EXPECT_EQ(early.rig.scenes().currentNumber(), kPause);
    }

    // Pressed in that very update: the same scene follows and the pause screen is gone.
    PauseRun paused(s, {u});
    ASSERT_NE(paused.stage, nullptr);
    paused.runThrough(s, u);
    EXPECT_EQ(paused.rig.scenes().currentNumber(), after);
    if (s.ends) EXPECT_FALSE(paused.stage->alive) << "the stage ends";
    else EXPECT_EQ(paused.rig.scenes().current()->beneath, paused.stage);
    EXPECT_TRUE(paused.noSceneOrphaned()) << "a scene is left outside the chain";
  }
}

// Once the stand-in event has left, the stage goes on and its pause works again.
TEST(StagePause, AfterTheDroppedPauseTheStageGoesOnAndPausesAgain) {
  const Scenario s = scenarios()[4];  // the event before, tick 410
  std::uint64_t u = 0;
  {
    PauseRun probe(s, {});
    u = probe.runToTheUpdate(s);
    ASSERT_GT(u, 0u);
  }
  PauseRun run(s, {u, u + 5});
  ASSERT_NE(run.stage, nullptr);
  run.runThrough(s, u + 1);  // the event scene leaves on its first update
  EXPECT_EQ(run.rig.scenes().current(), run.stage);
  EXPECT_EQ(run.stage->tick, 411u);
  run.runThrough(s, u + 5);
  EXPECT_EQ(run.rig.scenes().currentNumber(), kPause);
  EXPECT_EQ(run.rig.scenes().current()->beneath, run.stage);
  EXPECT_TRUE(run.noSceneOrphaned());
}

}  // namespace
}  // namespace pendulum
