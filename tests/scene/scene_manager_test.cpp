/*
 * Drives a SceneManager through queued numbers, overlays, endings and the fallback to the title,
 * and compares the scene calls it makes with a log of strings. The fixture registers one factory
 * for four scene classes; it builds probes that write their calls to that log and may run an
 * action stored under their scene number. A test stores its actions first, queues a number, calls
 * createNext and then steps frames by hand. Two tests without the fixture cover a manager with no
 * factories and the catalogue's table of numbers and files.
 */
#include "scene/scene_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "scene/game_context.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

// Points at the log of the running fixture. It is null outside SetUp and TearDown, and
// ProbeScene::log then drops its events.
std::vector<std::string>* g_log = nullptr;

// Logs every call as "<number>:<event>" and runs an optional action on its update.
class ProbeScene : public Scene {
 public:
  using Scene::Scene;
  // Runs after the counter has been raised and the update logged, so an action that tests `updates
  // == 2` fires during the second update.
  std::function<void(ProbeScene&)> onUpdate;
  int updates = 0;
  // Base class members still exist while this body runs, so log can read sceneNumber here.
  ~ProbeScene() override { log("destroyed"); }
  int initialize() override {
    log("init");
    return 0;
  }
  void update() override {
    ++updates;
    log("update");
    if (onUpdate) onUpdate(*this);
  }
  void draw() override { log("draw"); }
  void log(const std::string& e) {
    if (g_log) g_log->push_back(std::to_string(sceneNumber) + ":" + e);
  }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    // The same factory serves all four classes and tells scenes apart by the entry's number, not
    // by class.
    for (auto c : {SceneClass::Title, SceneClass::Stage, SceneClass::Pause, SceneClass::Loading})
      mgr.catalogue().registerFactory(c, [this](const CatalogueEntry& e, GameContext& g) {
        auto s = std::make_unique<ProbeScene>(g);
        auto it = actions.find(e.number);
        // The action is copied into the scene when it is built. A later change to the map does not
        // reach a living scene, so tests store actions before createNext or openOverlay.
        if (it != actions.end()) s->onUpdate = it->second;
        return s;
      });
  }
  void TearDown() override {
    // Scenes destroyed by the reset still log through g_log, so it is cleared afterwards. It must
    // be null before the members go, because `log` is destroyed before `game`.
    mgr.reset();
    g_log = nullptr;
  }
  // One frame as the game thread runs it: remove finished, draw, then update.
  void frame() {
    // A scene that finishes during update stays allocated until this call in the next frame, which
    // is why liveCount can exceed one between frames.
    mgr.removeFinished();
    mgr.draw();
    mgr.update();
  }
  // The cast holds because the fixture's factory makes nothing but ProbeScene. A null current
  // scene stays null.
  ProbeScene* current() { return static_cast<ProbeScene*>(mgr.current()); }

  // Declared before the game, so the folder exists when the game is constructed and outlives it.
  testing::TempGameFolder folder;  // recording dialog sink
  GameContext game;
  SceneManager& mgr = game.scenes;
  std::vector<std::string> log;
  std::map<std::int32_t, std::function<void(ProbeScene&)>> actions;
};

TEST_F(SceneManagerTest, FirstUpdateOnlyInitialisesAndDrawingWaitsForIt) {
  mgr.pushNext(1101);
  ASSERT_EQ(mgr.createNext(), 0);
  EXPECT_EQ(mgr.currentNumber(), 1101);
  frame();
  frame();
  frame();
  // Three frames give five entries: the draw of the first frame comes before the scene is
  // initialised and is skipped, and that frame's update only runs init.
  EXPECT_EQ(log, (std::vector<std::string>{"1101:init", "1101:draw", "1101:update", "1101:draw", "1101:update"}));
  EXPECT_EQ(mgr.createNext(), 1);  // nothing queued: nothing changes
  EXPECT_EQ(mgr.currentNumber(), 1101);
}

TEST_F(SceneManagerTest, OverlayFreezesAndHidesItsParentUntilItFinishes) {
  int parentTicks = 0;
  actions[1101] = [&](ProbeScene& s) {
    // Opens the overlay in frame 3, since frame 1 only initialises the parent and its updates
    // start in frame 2.
    if (++parentTicks == 2) mgr.openOverlay(9003, &s);
  };
  actions[9003] = [&](ProbeScene& s) {
    if (s.updates == 2) mgr.finish(&s);
  };
  mgr.pushNext(1101);
  mgr.createNext();
  mgr.pushNext(2101);  // a queued number survives the overlay
  // Frames 1 to 3 belong to the parent, 4 to 6 to the overlay, which finishes in its second
  // update, and 7 and 8 to the parent again. That makes four parent updates in all.
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "1101:init", "1101:draw", "1101:update", "1101:draw", "1101:update",  // opens the pause
                     "9003:init", "9003:draw", "9003:update", "9003:draw", "9003:update",  // finishes
                     "9003:destroyed", "1101:draw", "1101:update", "1101:draw", "1101:update"}));
  EXPECT_EQ(mgr.currentNumber(), 9003);  // the number stays at the overlay's
  EXPECT_EQ(mgr.current()->sceneNumber, 1101);
  EXPECT_TRUE(current()->visible && current()->active);
  EXPECT_EQ(parentTicks, 4);
  // Finishing an overlay goes back to its parent and takes nothing from the queue.
  EXPECT_EQ(mgr.queue(), std::deque<std::int32_t>{2101});
}

TEST_F(SceneManagerTest, NormalEndBuildsTheNextSceneAtOnceAndEmptyQueueEndsTheGame) {
  actions[1101] = [&](ProbeScene& s) {
    mgr.pushNext(1102);
    mgr.finish(&s);
  };
  // With an empty queue finish returns 1, and the game is left without a current scene.
  actions[1102] = [&](ProbeScene& s) { EXPECT_EQ(mgr.finish(&s), 1); };
  mgr.pushNext(1101);
  mgr.createNext();
  frame();  // init 1101
  frame();  // update 1101 -> 1102 built
  EXPECT_EQ(mgr.currentNumber(), 1102);
  // 1101 has finished but is not yet removed, so it is counted together with the new 1102.
  EXPECT_EQ(mgr.liveCount(), 2u);
  frame();  // 1101 removed, 1102 initialised
  EXPECT_EQ(mgr.liveCount(), 1u);
  frame();  // 1102 ends with nothing queued
  EXPECT_EQ(mgr.currentNumber(), kNoScene);
  EXPECT_EQ(mgr.current(), nullptr);
}

TEST_F(SceneManagerTest, FinishByASceneThatIsNotCurrentIsIgnored) {
  mgr.pushNext(1101);
  mgr.createNext();
  Scene* stage = mgr.current();
  mgr.openOverlay(9003, stage);
  // The overlay is current now, so the call from the stage below it is refused with 1 and changes
  // neither scene.
  EXPECT_EQ(mgr.finish(stage), 1);
  EXPECT_TRUE(stage->alive);
  EXPECT_EQ(mgr.currentNumber(), 9003);
}

TEST_F(SceneManagerTest, ReturnToTitleFromAnOverlayDestroysTheWholeChainInOneFrame) {
  actions[9003] = [&](ProbeScene&) { mgr.returnToTitle(); };
  mgr.pushNext(1101);
  mgr.createNext();
  mgr.openOverlay(9003, mgr.current());
  frame();  // the chain runs bottom first: 1101 init, then 9003 init
  frame();  // 9003 update -> title
  EXPECT_EQ(mgr.currentNumber(), 9000);
  // The stage, its overlay and the new title. The first two are only marked as finished until
  // removeFinished runs.
  EXPECT_EQ(mgr.liveCount(), 3u);
  mgr.removeFinished();
  EXPECT_EQ(mgr.liveCount(), 1u);
  EXPECT_NE(std::find(log.begin(), log.end(), "1101:destroyed"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "9003:destroyed"), log.end());
}

TEST_F(SceneManagerTest, UnbuildableNumberIsReportedAndFallsBackToTheTitle) {
  mgr.pushNext(4242);  // not in the catalogue
  mgr.createNext();
  EXPECT_EQ(mgr.currentNumber(), 9000);
  ASSERT_EQ(folder.dialogs().size(), 1u);
  EXPECT_EQ(folder.dialogs()[0].text, "シーン番号 4242 のシーンは作れません。");

  // An overlay that cannot be built also goes back to the title and leaves its parent alone.
  mgr.returnToTitle();
  Scene* title = mgr.current();
  EXPECT_EQ(mgr.openOverlay(1, title), 1);  // the fall-test class has no factory here
  EXPECT_EQ(mgr.currentNumber(), 9000);
  // No removeFinished has run since `title` was read, so the old title still holds its memory and
  // a new scene cannot share its address.
  EXPECT_NE(mgr.current(), title);
}

TEST_F(SceneManagerTest, MinusOneEndsTheGameQuietly) {
  // As the start scene, and as the next scene of a scene that finishes.
  mgr.pushNext(kNoScene);
  EXPECT_EQ(mgr.createNext(), 0);
  EXPECT_EQ(mgr.currentNumber(), kNoScene);
  EXPECT_EQ(mgr.current(), nullptr);

  actions[1101] = [&](ProbeScene& s) {
    // Stands ahead of 1102 in the queue, so finish takes it first and stops there.
    mgr.pushNext(-1);
    mgr.pushNext(1102);
    mgr.finish(&s);
  };
  mgr.pushNext(1101);
  mgr.createNext();
  frame();  // init
  frame();  // finish: -1 is next
  EXPECT_EQ(mgr.currentNumber(), kNoScene);
  EXPECT_EQ(mgr.current(), nullptr);
  EXPECT_EQ(mgr.queue(), std::deque<std::int32_t>{1102});  // what follows is never built
  EXPECT_TRUE(folder.dialogs().empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "9000:init"), 0);

  // Other numbers that build nothing keep the dialog and the title.
  mgr.clearQueue();
  // The queue was emptied just before, because the leftover 1102 would otherwise be built first.
  mgr.pushNext(-2);
  mgr.createNext();
  EXPECT_EQ(mgr.currentNumber(), 9000);
  ASSERT_EQ(folder.dialogs().size(), 1u);
  EXPECT_EQ(folder.dialogs()[0].text, "シーン番号 -2 のシーンは作れません。");
}

TEST(SceneManagerIdle, WithoutATitleAnUnbuildableNumberIdles) {
  testing::TempGameFolder folder;
  GameContext game;
  SceneManager& mgr = game.scenes;  // no factories at all
  mgr.pushNext(9000);
  mgr.createNext();
  // The number is kept although no scene could be built, so currentNumber and current have to be
  // checked separately.
  EXPECT_EQ(mgr.currentNumber(), 9000);
  EXPECT_EQ(mgr.current(), nullptr);
  mgr.update();  // nothing to run, nothing crashes
  mgr.draw();
  // One dialog for the failed title: the fallback does not try the title a second time.
  EXPECT_EQ(folder.dialogs().size(), 1u);
}

TEST(SceneCatalogueTable, RangesMapToTheirFiles) {
  SceneCatalogue c;
  // The digits of a number do not always name the file directly: 1110 reads file 10, but 2101
  // reads 11, 2203 reads 13 and 2905 reads 25. No factory is registered, as find needs only the
  // table.
  struct Case {
    std::int32_t number;
    SceneClass cls;
    std::string firstFile;
  } cases[] = {
      {1903, SceneClass::Event, "DataC\\03_Script.txt"}, {2905, SceneClass::Event, "DataC\\25_Script.txt"},
      {1204, SceneClass::BossStage, "DataB\\04_StageSetting.txt"},
      {2203, SceneClass::BossStage, "DataB\\13_StageSetting.txt"},
      {1110, SceneClass::Stage, "DataA\\10_StageSetting.txt"}, {2101, SceneClass::Stage, "DataA\\11_StageSetting.txt"},
      {2992, SceneClass::Event, "DataC\\93_Script.txt"},      {9991, SceneClass::Stage, "DataE\\Demonstration.txt"},
      {0, SceneClass::ExpEnd, "DataD\\ExpEnd_ObjectSetting.txt"}, {3201, SceneClass::FallTest, "DataB\\FallTest.txt"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.number);
    auto e = c.find(k.number);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->sceneClass, k.cls);
    EXPECT_EQ(e->files.at(0), k.firstFile);
  }
  // Gaps in and just past the ranges give no entry, not the nearest one.
  EXPECT_EQ(c.find(1993), std::nullopt);
  EXPECT_EQ(c.find(1111), std::nullopt);
  EXPECT_EQ(c.find(9005), std::nullopt);
  EXPECT_EQ(c.find(9999)->sceneClass, SceneClass::Loading);
}

}  // namespace
}  // namespace pendulum
