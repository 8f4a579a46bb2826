/*
 * Drives the title scene through scripted input, one update at a time, and checks its state
 * between updates. A test starts scene 9000 through the rig, runs to a chosen update, then steps a
 * single frame so that the update before an event and the one that causes it are told apart. After
 * runTo(rig, n), updates 0 to n-1 have run and the next frame is update n. The expected numbers
 * are therefore exact tick counts, and a shift of one update in the scene breaks them.
 */
#include "menu/title_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_rig.h"
#include "scene/game_context.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::menuObject;
using testing::runTo;

// Title update u (the first update initialises) runs with input script tick u; its counter is u
// after it. Input is enabled from update 32 on (the counter before the update is above 30).
constexpr int kFirstInput = 32;

// Owns the rig of one run, so scene pointers taken from it are good only while this object lives
// and the scene is still held by the rig. The constructor already spends update 0.
struct TitleRun {
  EventRig rig;
  explicit TitleRun(const std::string& script) {
    testing::writeMenuGame(rig.game);
    rig.start(9000, script);
    rig.frame();  // initialises the title
  }
  // Gives null when the current scene is of another type or there is none, so callers check it
  // before use.
  TitleScene* title() { return dynamic_cast<TitleScene*>(rig.scenes().current()); }
};

// A disabled entry is parked at x -100 and takes up no row. Without a joystick entry 3 moves up to
// y 380; with one, entry 2 takes 380 and entries 3 and 4 move down by 30 to 410 and 440.
TEST(Title, EntriesStandUnderEachOtherWithOnlyTheEnabledOnesOnScreen) {
  struct Case {
    const char* script;
    std::vector<std::vector<int>> entries;  // x, y, channel of entries 0-4
  } cases[] = {
      {"", {{320, 350, 0}, {-100, 380, 0}, {-100, 380, 0}, {320, 380, 0}, {320, 410, 0}}},
      {"joysticks 1\n", {{320, 350, 0}, {-100, 380, 0}, {320, 380, 0}, {320, 410, 0}, {320, 440, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TitleRun run(c.script);
    TitleScene* t = run.title();
    ASSERT_NE(t, nullptr);
    std::vector<std::vector<int>> entries;
    for (std::int32_t o : t->entryObjects) entries.push_back(menuObject(*t, o));
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(menuObject(*t, t->leftCursor), (std::vector<int>{170, 350, 0}));
    EXPECT_EQ(menuObject(*t, t->rightCursor), (std::vector<int>{470, 350, 0}));
    EXPECT_EQ(t->selection, 0);
    // The camera centre is held in 1/256 pixel, so the shift by 8 gives whole pixels.
    EXPECT_EQ(t->world.camera.centerX >> 8, 320);
    EXPECT_EQ(t->world.camera.centerY >> 8, 240);
    EXPECT_EQ(t->effects().categoryWord, 0x80000u);
    EXPECT_EQ(run.rig.app().context().player.continues, 3) << "a new game";
  }
}

// Each script has played out by update 60. In "down twice", the press at 40 goes from 0 to 3
// because 1 and 2 are disabled, and the press at 45 goes on to 4.
TEST(Title, NavigationSkipsDisabledEntriesAndWrapsAround) {
  struct Case {
    const char* name;
    std::string script;
    int selection;
  } cases[] = {
      {"down from 0 skips 1 and 2", "40 press DOWN\n", 3},
      {"down twice", "40 press DOWN\n45 press DOWN\n", 4},
      {"down from 4 wraps to 0", "40 press DOWN\n45 press DOWN\n50 press DOWN\n", 0},
      {"up from 0 wraps to 4", "40 press UP\n", 4},
      {"up from 3 skips 2 and 1", "40 press DOWN\n45 press UP\n", 0},
      {"right keeps the entry", "40 press RIGHT\n", 0},
      {"left keeps the entry", "40 press DOWN\n45 press LEFT\n", 3},
      {"right wins over down", "40 down RIGHT\n40 down DOWN\n41 up RIGHT\n41 up DOWN\n", 0},
      {"down wins over up", "40 down UP\n40 down DOWN\n41 up UP\n41 up DOWN\n", 3},
      {"before the counter passes 30", "31 press DOWN\n", 0},
      {"first tick with input", "32 press DOWN\n", 3},
      {"with a joystick down reaches 2", "joysticks 1\n40 press DOWN\n", 2},
      {"with a joystick up from 3 reaches 2", "joysticks 1\n40 press UP\n45 press UP\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleRun run(c.script);
    runTo(run.rig, 60);
    TitleScene* t = run.title();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->selection, c.selection);
    // The channel shows the state of an entry: 1 for the selected one, 0 for the others. It
    // becomes 2 once the entry is decided on, as later tests check.
    for (int e = 0; e < TitleScene::kEntries; ++e)
      EXPECT_EQ(menuObject(*t, t->entryObjects[static_cast<std::size_t>(e)])[2], e == c.selection ? 1 : 0) << e;
    // The cursors stand beside the selected entry.
    const int y = menuObject(*t, t->entryObjects[static_cast<std::size_t>(c.selection)])[1];
    EXPECT_EQ(menuObject(*t, t->leftCursor), (std::vector<int>{170, y, 0}));
    // The right cursor stood at 470 after the first update and is at 460 here, even in the case
    // whose only press comes too early to count, so the shift does not depend on a move.
    EXPECT_EQ(menuObject(*t, t->rightCursor), (std::vector<int>{460, y, 0}));
  }
}

// The button goes down at 40, but nothing may happen until the update that sees it up. That update
// handles leave counter 0, so update 90 + n handles leave counter n.
TEST(Title, ADecisionCountsWhenTheButtonIsReleased) {
  TitleRun run("40 down Z\n90 up Z\n");
  runTo(run.rig, 90);
  TitleScene* t = run.title();
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->leaving) << "held down for 50 ticks: nothing yet";
  EXPECT_TRUE(t->inputEnabled);
  run.rig.frame();  // update 90 sees the release
  EXPECT_TRUE(t->leaving);
  EXPECT_FALSE(t->inputEnabled);
  EXPECT_EQ(menuObject(*t, t->entryObjects[0])[2], 2);
  // Entry 0: the fade object at leave counter 60, the first stage at 99 (update 90 + 99).
  runTo(run.rig, 90 + 60);
  bool fade = false;
  for (const auto& o : run.rig.liveEffects()) fade = fade || (o[1] == 6 && o[2] == 320 && o[3] == 240);
  EXPECT_FALSE(fade);
  run.rig.frame();
  for (const auto& o : run.rig.liveEffects()) fade = fade || (o[1] == 6 && o[2] == 320 && o[3] == 240);
  EXPECT_TRUE(fade);
  // Leave counter 98 has been handled and the title is still current. The next frame handles 99
  // and changes the scene within that same frame.
  runTo(run.rig, 90 + 99);
  EXPECT_EQ(run.rig.scenes().current(), t);
  run.rig.frame();
  EXPECT_EQ(run.rig.scenes().currentNumber(), 1101);
}

// Entry 4 leaves by another path than entry 0: at leave counter 99 it queues nothing, and one
// update later no scene is left.
TEST(Title, TheLastEntryFadesTheMusicAndEndsTheGame) {
  TitleRun run("40 press UP\n50 press Z\n");  // released at 51
  runTo(run.rig, 52);
  TitleScene* t = run.title();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->selection, 4);
  EXPECT_TRUE(t->leaving);
  EXPECT_EQ(t->leaveCounter, 1);
  // Each update while leaving takes 0.02 off the volume. Update 51 brings it from 1 to 0.98, and
  // the 50 updates from 51 to 100 bring it to 0.
  EXPECT_NEAR(t->musicVolume, 0.98f, 1e-5);
  runTo(run.rig, 51 + 50);
  EXPECT_NEAR(t->musicVolume, 0.0f, 1e-5);
  runTo(run.rig, 51 + 100);
  EXPECT_EQ(run.rig.scenes().current(), t) << "leave counter 99: entry 4 has no next scene";
  EXPECT_TRUE(run.rig.scenes().queue().empty());
  run.rig.frame();  // leave counter 100
  EXPECT_EQ(run.rig.scenes().current(), nullptr);
  EXPECT_EQ(run.rig.scenes().currentNumber(), -1) << "the game loop ends";
}

// The lecture is current as soon as the release has been handled, with the title kept beneath it
// instead of being replaced.
TEST(Title, TheLectureOpensAboveTheTitleWhichResumesWhereItStopped) {
  TitleRun run("40 press DOWN\n50 press Z\n");  // entry 3, released at 51
  runTo(run.rig, 52);
  ASSERT_EQ(run.rig.scenes().currentNumber(), 9004);
  auto* title = dynamic_cast<TitleScene*>(run.rig.scenes().current()->beneath);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->tickCounter, 51);
  EXPECT_EQ(menuObject(*title, title->entryObjects[3])[2], 2);
  // The limit of 100 frames makes a lecture that never closes fail at the check below instead of
  // hanging the test.
  for (int guard = 0; guard < 100 && run.rig.scenes().current() != title; ++guard) run.rig.frame();
  ASSERT_EQ(run.rig.scenes().current(), title);
  EXPECT_EQ(title->tickCounter, 51) << "frozen while the lecture ran";
  EXPECT_EQ(title->selection, 3);
  EXPECT_FALSE(title->leaving);
  // One title update is enough to continue: the counter goes from 51 to 52, however many frames
  // the lecture took, and the channel is back from 2 to 1.
  run.rig.frame();
  EXPECT_EQ(title->tickCounter, 52);
  EXPECT_EQ(menuObject(*title, title->entryObjects[3])[2], 1) << "selected again";
}

TEST(Title, TheDemonstrationStartsAtTick1200OrOnFunction11) {
  std::string moving;
  // Presses DOWN at multiples of 40 and UP 20 ticks later, so the selection swings between 0 and 3
  // up to tick 1180. Moving the cursor must not put off the demonstration.
  for (int t = 40; t < 1200; t += 20) moving += std::to_string(t) + (t % 40 == 0 ? " press DOWN\n" : " press UP\n");
  struct Case {
    const char* name;
    std::string script;
    std::uint64_t demonstrationAt;  // the update that starts it; 0: never before update 1300
  } cases[] = {
      {"no input", "", 1200},
      {"the cursor moving all the while", moving, 1200},
      {"function 11 released", "100 press TAB\n", 101},
      {"function 11 before input is enabled", "20 press TAB\n", 1200},
      {"an entry that ends the title chosen first", "1100 press Z\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleRun run(c.script);
    TitleScene* t = run.title();
    // The case without a demonstration stops at 1199, so that the frame below is the last update
    // before the one that would otherwise start it.
    const std::uint64_t until = c.demonstrationAt == 0 ? 1199 : c.demonstrationAt;
    runTo(run.rig, until);
    EXPECT_EQ(run.rig.scenes().current(), t);
    run.rig.frame();
    if (c.demonstrationAt != 0) {
      EXPECT_EQ(run.rig.scenes().currentNumber(), 9991);
    } else {
      EXPECT_EQ(run.rig.scenes().current(), t);
      EXPECT_TRUE(t->leaving);
      // Here 1101 is the tick of the release, while below it is a scene number. Leave counter 99
      // falls in update 1200, the very update due to start the demonstration, and the chosen entry
      // must win.
      runTo(run.rig, 1101 + 99 + 1);  // leave counter 99 in update 1200
      EXPECT_EQ(run.rig.scenes().currentNumber(), 1101);
    }
  }
}

}  // namespace
}  // namespace pendulum
