// The pause and continue screens on their own and above a stage of the fixture game.
#include "menu/pause_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_rig.h"
#include "scene/game_context.h"
#include "stage/stage_scene.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::menuObject;
using testing::runTo;

// A screen started alone: update 0 initialises it, update k runs with script tick k and leaves
// its counter at k. Input is enabled from update 22 on (the counter before the update is 21).
constexpr int kFirstInput = 22;

// Runs one menu screen with no scene beneath it. The constructor ends after update 0, so
// runTo(rig, n) then stops once update n - 1 has run and the counter stands at n - 1. `screen` is
// null when the current scene is not an S, which is why each test asserts it before use.
template <typename S>
struct ScreenRun {
  EventRig rig;
  S* screen = nullptr;
  ScreenRun(std::int32_t number, const std::string& script, std::int32_t continues = 3) {
    testing::writeMenuGame(rig.game);
    rig.start(number, script);
    // Set before the first frame, so the screen already finds this count when it initialises in
    // update 0.
    rig.app().context().player.continues = continues;
    rig.frame();
    screen = dynamic_cast<S*>(rig.scenes().current());
  }
};

// An update acts on the counter as it stood before that update, so what belongs to tick n shows
// after update n + 1: the selector of tick 10 needs twelve updates (0 to 11), and the panel's
// channel change of tick 18 needs twenty.
TEST(Pause, PanelAndSelectorAppearOnTheirTicks) {
  ScreenRun<PauseScene> run(9003, "");
  PauseScene* p = run.screen;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(menuObject(*p, p->panel), (std::vector<int>{125, 240, 0}));
  // -1 marks a selector that has not been created yet.
  EXPECT_EQ(p->selector, -1);
  EXPECT_EQ(p->selection, 1);
  runTo(run.rig, 11);
  EXPECT_EQ(p->selector, -1);
  run.rig.frame();  // update 11: counter 10 before it
  EXPECT_EQ(menuObject(*p, p->selector), (std::vector<int>{240, 240, 1})) << "created on tick 10 with channel 1";
  runTo(run.rig, 19);
  EXPECT_EQ(menuObject(*p, p->panel)[2], 0);
  run.rig.frame();
  EXPECT_EQ(menuObject(*p, p->panel)[2], 1) << "tick 18";
}

// Selection 0 is quit and 1 is resume, and the selector's channel follows it. With several
// directions in one update, each target is looked up from the entry held before the update, and
// the last lookup wins. All four on resume show this: left alone gives 0, but up and down looked
// up from resume give 1. Were they looked up from left's result, they would keep quit and the
// answer would be 0.
TEST(Pause, NavigationLooksEveryTargetUpFromTheCurrentEntry) {
  struct Case {
    const char* name;
    std::string script;
    int selection;
    int selectorChannel;
  } cases[] = {
      {"left goes to quit", "30 press LEFT\n", 0, 0},
      {"left then right", "30 press LEFT\n35 press RIGHT\n", 1, 1},
      {"down keeps resume", "30 press DOWN\n", 1, 1},
      {"up keeps resume", "30 press UP\n", 1, 1},
      {"down on quit keeps quit", "30 press LEFT\n35 press DOWN\n", 0, 0},
      {"all four at once keep resume", "30 down LEFT\n30 down RIGHT\n30 down UP\n30 down DOWN\n31 up LEFT\n31 up RIGHT\n31 up UP\n31 up DOWN\n", 1, 1},
      {"all four at once keep quit", "25 press LEFT\n30 down LEFT\n30 down RIGHT\n30 down UP\n30 down DOWN\n31 up LEFT\n31 up RIGHT\n31 up UP\n31 up DOWN\n", 0, 0},
      {"left and right: right looked up from resume, left decides", "30 down LEFT\n30 down RIGHT\n31 up LEFT\n31 up RIGHT\n", 0, 0},
      {"too early", "21 press LEFT\n", 1, 1},
      {"first tick with input", "22 press LEFT\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRun<PauseScene> run(9003, c.script);
    ASSERT_NE(run.screen, nullptr);
    // Past the last scripted input of every case. Directions act when pressed, not when let go:
    // the press at 21 comes before input is enabled, and its release in 22 moves nothing.
    runTo(run.rig, 50);
    EXPECT_EQ(run.screen->selection, c.selection);
    // menuObject returns an empty vector for a missing object, so indexing it relies on the
    // selector having been created by tick 10.
    EXPECT_EQ(menuObject(*run.screen, run.screen->selector)[2], c.selectorChannel);
    EXPECT_FALSE(run.screen->leaving);
  }
}

// The fixture stage with a pause screen above it, opened at stage tick 400 (update 403).
struct PausedStage {
  EventRig rig;
  StageScene* stage = nullptr;
  PauseScene* pause = nullptr;
  std::uint32_t stageTick = 0;
  // ESCAPE goes down in update 403 and stays down until `script` lets it go, so each case must
  // begin with that release in mind. The pause screen initialises in update 404 and its update k
  // runs in 404 + k, which puts its first input in update 426.
  explicit PausedStage(const std::string& script) {
    testing::writeMenuGame(rig.game);
    stage = testing::startStage(rig, "403 down ESCAPE\n" + script);
    testing::runUntil(rig, stage, 400);
    rig.frame();  // update 403: the pause input
    pause = dynamic_cast<PauseScene*>(rig.scenes().current());
    // Taken once the pause screen is open; the tests compare against it to show that the stage
    // stands still.
    stageTick = stage->tick;
  }
};

// The pause input acts on its release, and only once input is enabled. Let go in update 404 it
// falls in screen update 0 and is ignored; let go in 440 it falls in screen update 36 and resumes.
// Pause resumes even with quit selected, while a decision follows the selection.
TEST(Pause, AboveAStageResumesOrQuitsAfterItsLeaveTicks) {
  struct Case {
    const char* name;
    std::string script;
    std::uint64_t leaveAt;  // the update in which the screen starts to leave; 0: never
    bool quits;
  } cases[] = {
      {"pause let go at once does nothing", "404 up ESCAPE\n", 0, false},
      {"pause let go after tick 21 resumes", "440 up ESCAPE\n", 440, false},
      {"decision on resume", "404 up ESCAPE\n450 press Z\n", 451, false},
      {"left, then decision quits", "404 up ESCAPE\n440 press LEFT\n450 press Z\n", 451, true},
      {"left, then pause resumes", "404 up ESCAPE\n440 press LEFT\n450 press ESCAPE\n", 451, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PausedStage run(c.script);
    ASSERT_NE(run.pause, nullptr);
    EXPECT_EQ(run.rig.scenes().currentNumber(), 9003);
    EXPECT_TRUE(run.stage->visible) << "the stage stays on screen beneath the pause screen";
    EXPECT_FALSE(run.stage->active);
    if (c.leaveAt == 0) {
      // Long after any leave sequence could have ended, so a late close would be noticed too.
      runTo(run.rig, 700);
      EXPECT_EQ(run.rig.scenes().current(), run.pause);
      EXPECT_EQ(run.stage->tick, run.stageTick);
      continue;
    }
    runTo(run.rig, c.leaveAt + 1);
    EXPECT_TRUE(run.pause->leaving);
    EXPECT_EQ(run.pause->quitting, c.quits);
    run.rig.scenes().pushNext(4321);  // a queued number survives a resume
    // Quitting takes 55 leave ticks and resuming 33. For a leave in update 440 that resumes, endAt
    // is 473: runTo stops after update 472 with the pause screen still current, and the next frame
    // closes it.
    const std::uint64_t endAt = c.leaveAt + (c.quits ? 55 : 33);
    runTo(run.rig, endAt);
    EXPECT_EQ(run.rig.scenes().current(), run.pause);
    EXPECT_EQ(run.stage->tick, run.stageTick) << "frozen";
    run.rig.frame();
    if (c.quits) {
      EXPECT_EQ(run.rig.scenes().currentNumber(), 9000);
      // Quitting drops the queued 4321, whereas a resume leaves it for the stage.
      EXPECT_TRUE(run.rig.scenes().queue().empty());
      run.rig.frame();
      // From here on the stage and pause pointers must not be followed, since their scenes are
      // gone.
      EXPECT_EQ(run.rig.scenes().liveCount(), 1u) << "the stage went with the pause screen";
    } else {
      EXPECT_EQ(run.rig.scenes().current(), run.stage);
      EXPECT_EQ(run.rig.scenes().queue(), (std::deque<std::int32_t>{4321}));
      // The update that closes the pause screen does not tick the stage as well; its first new
      // tick comes one frame later.
      EXPECT_EQ(run.stage->tick, run.stageTick);
      run.rig.frame();
      EXPECT_EQ(run.stage->tick, run.stageTick + 1) << "the stage goes on from where it stopped";
    }
  }
}

// Update and draw are called separately here so that the queue can be examined between them. The
// request is still in the queue after the draw because it was added behind that draw's flush.
TEST(Continue, TheCountIsShownFromTickTenOneFrameLate) {
  ScreenRun<ContinueScene> run(9002, "", 3);
  ContinueScene* c = run.screen;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->selection, 0);
  runTo(run.rig, 10);
  run.rig.draw();
  EXPECT_TRUE(c->world.drawQueue.empty()) << "counter 9";
  run.rig.update();
  run.rig.draw();  // counter 10: queued now, drawn by the next flush
  ASSERT_EQ(c->world.drawQueue.size(), 1u);
  const DrawRequest& r = c->world.drawQueue.requests()[0];
  EXPECT_EQ(r.image, 251);
  EXPECT_EQ(r.key, 256u);
  EXPECT_EQ(r.x, 240);
  EXPECT_EQ(r.y, 270);
  ASSERT_NE(r.source, nullptr);
  // The digit 3 for three continues: digits are 20 pixels wide, so its source runs from 20 * 3 =
  // 60 to 79, both ends included.
  EXPECT_EQ((std::vector<int>(r.source, r.source + 4)), (std::vector<int>{60, 0, 79, 29}));
}

// The units digit sits at the given x and each higher digit 18 pixels further left, slightly less
// than the 20-pixel source width. For 305 that is 5 at 240 (source 100), 0 at 222 (source 0) and 3
// at 204 (source 60). Zero still shows one digit, and a negative value is shown as a single 0.
TEST(Continue, NumbersAreRightAlignedDigitByDigit) {
  struct Case {
    std::int32_t value;
    std::vector<std::vector<int>> digits;  // x, source left
  } cases[] = {
      {0, {{240, 0}}},
      {7, {{240, 140}}},
      {10, {{240, 0}, {222, 20}}},
      {305, {{240, 100}, {222, 0}, {204, 60}}},
      {-4, {{240, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    testing::TempGameFolder g;
    ImageTable images;
    DrawQueue q(images);
    std::array<std::array<std::int32_t, 4>, 10> rects{};
    for (int d = 0; d < 10; ++d) rects[static_cast<std::size_t>(d)] = {20 * d, 0, 20 * d + 19, 29};
    queueNumber(q, 251, rects, c.value, 240, 270);
    std::vector<std::vector<int>> got;
    for (const DrawRequest& r : q.requests()) got.push_back({r.x, r.source[0]});
    EXPECT_EQ(got, c.digits);
  }
}

// A count of zero or more goes down by one, so 0 becomes -1; a count already below zero becomes 0
// instead of sinking further. Z is released in update 31, so leave tick n falls in update 31 + n:
// the count changes in update 36 and the screen finishes in update 64.
TEST(Continue, ContinuingTakesOneContinueAtLeaveTickFive) {
  struct Case {
    std::int32_t before, after;
  } cases[] = {{3, 2}, {1, 0}, {0, -1}, {-1, 0}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    ScreenRun<ContinueScene> run(9002, "30 press Z\n", c.before);  // released at 31
    ContinueScene* s = run.screen;
    ASSERT_NE(s, nullptr);
    runTo(run.rig, 31 + 5);
    EXPECT_TRUE(s->leaving);
    EXPECT_FALSE(s->givingUp);
    EXPECT_EQ(run.rig.app().context().player.continues, c.before) << "leave counter 4";
    run.rig.frame();
    EXPECT_EQ(run.rig.app().context().player.continues, c.after);
    runTo(run.rig, 31 + 33);
    EXPECT_EQ(run.rig.scenes().current(), s);
    EXPECT_EQ(menuObject(*s, s->panel)[2], 2) << "closed at leave tick 15";
    run.rig.frame();
    // Only the address is compared; the finished screen must not be read any more.
    EXPECT_NE(run.rig.scenes().current(), s) << "finished at leave tick 33";
    EXPECT_EQ(run.rig.app().context().player.continues, c.after) << "taken once";
  }
}

// Selection 0 continues and 1 gives up. Function 2 and right both move to giving up, left moves
// back, and function 2 overrides a left pressed in the same update.
TEST(Continue, Function2MovesToGiveUpWhichReturnsToTheTitle) {
  struct Case {
    const char* name;
    std::string script;
    bool givesUp;
  } cases[] = {
      {"function 2 then decision", "25 press X\n30 press Z\n", true},
      {"right then decision", "25 press RIGHT\n30 press Z\n", true},
      {"function 2, left, decision", "25 press X\n27 press LEFT\n30 press Z\n", false},
      {"function 2 and left together: function 2 wins", "25 down X\n25 down LEFT\n26 up X\n26 up LEFT\n30 press Z\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRun<ContinueScene> run(9002, c.script, 3);
    ContinueScene* s = run.screen;
    ASSERT_NE(s, nullptr);
    runTo(run.rig, 32);
    EXPECT_EQ(s->givingUp, c.givesUp);
    EXPECT_EQ(s->selection, c.givesUp ? 1 : 0);
    if (!c.givesUp) continue;
    // Leave tick 55 falls in update 86, so the screen must still be current after update 85.
    // Continuing would already have closed it in update 64.
    runTo(run.rig, 31 + 55);
    EXPECT_EQ(run.rig.scenes().current(), s);
    run.rig.frame();
    EXPECT_EQ(run.rig.scenes().currentNumber(), 9000);
    EXPECT_EQ(run.rig.app().context().player.continues, 3) << "giving up takes no continue";
  }
}

// A stage lost with continues left: the real continue screen opens above it at q = 565, in update
// 478 (the press at stage tick 470 jumps q to 560); its update k runs in update 478 + 1 + k.
TEST(Continue, AboveALostStageContinuingRestartsAndGivingUpEndsIt) {
  struct Case {
    const char* name;
    std::string script;
    bool givesUp;
  } cases[] = {
      {"continue", "504 press Z\n", false},  // released in update 505 (screen update 26)
      {"give up", "502 press X\n504 press Z\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventRig rig;
    testing::writeMenuGame(rig.game);
    testing::StageGame game;
    // A player reaching the top would end the scenario before the continue screen could open.
    game.mapLines = 400;  // long enough that the launched player does not reach the top
    game.startY = 18000;
    game.write(rig.game);
    StageScene* stage = testing::startStage(rig, "473 press Z\n" + c.script);
    ASSERT_NE(stage, nullptr);
    PlayerStatus& status = rig.app().context().player;
    // Two continues let the stage offer the continue screen and make the outcomes distinct:
    // continuing leaves 1, giving up leaves 2.
    status.continues = 2;
    testing::runUntil(rig, stage, 400);
    // Loses the stage directly, without needing a hit. The scripted Z in update 473 then shortens
    // the wait for the continue screen.
    stage->playerObject()->life = 0;
    runTo(rig, 479);
    ASSERT_EQ(rig.scenes().currentNumber(), 9002);
    auto* screen = dynamic_cast<ContinueScene*>(rig.scenes().current());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(stage->continueShown);
    EXPECT_TRUE(stage->visible) << "the stage stays on screen beneath the continue screen";
    // The stage's position in its losing sequence, kept to show that it does not advance beneath
    // the screen.
    const std::uint32_t q = stage->sequence;
    runTo(rig, 506);
    EXPECT_TRUE(screen->leaving);
    EXPECT_EQ(screen->givingUp, c.givesUp);
    if (c.givesUp) {
      runTo(rig, 505 + 55);
      EXPECT_EQ(rig.scenes().current(), screen);
      rig.frame();
      EXPECT_EQ(rig.scenes().currentNumber(), 9000);
      EXPECT_EQ(status.continues, 2);
      continue;
    }
    // Leaving began in update 505, so the screen closes in update 538 and the stage's first update
    // after it is 539.
    runTo(rig, 505 + 33);
    EXPECT_EQ(rig.scenes().current(), screen);
    EXPECT_EQ(status.continues, 1) << "taken at leave tick 5";
    EXPECT_EQ(stage->sequence, q) << "the stage is frozen meanwhile";
    rig.frame();
    ASSERT_EQ(rig.scenes().current(), stage);
    // The stage goes on from q = 566 and starts over at q = 630.
    runTo(rig, 539 + (630 - 566));
    // Updates up to 602 have run and q is 629; the next frame brings q to 630 and builds a new
    // stage with the same number, so only the pointer tells the two apart.
    EXPECT_EQ(rig.scenes().current(), stage);
    rig.frame();
    EXPECT_EQ(rig.scenes().currentNumber(), 1101);
    EXPECT_NE(rig.scenes().current(), stage);
    EXPECT_EQ(status.continues, 1) << "the restart keeps what the continue screen left";
  }
}

}  // namespace
}  // namespace pendulum
