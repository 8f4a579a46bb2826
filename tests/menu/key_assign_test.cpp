#include "menu/key_assign_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input_mapper.h"
#include "menu/menu_rig.h"
#include "menu/title_scene.h"
#include "scene/game_context.h"

namespace pendulum {
namespace {

using testing::EventRig;
using testing::runTo;

// The screen started alone: update k runs with script tick k; input is enabled from update 32.
struct KeyRun {
  EventRig rig;
  KeyAssignScene* screen = nullptr;
  explicit KeyRun(const std::string& script) {
    testing::writeMenuGame(rig.game);
    rig.start(9001, script);
    rig.frame();
    screen = dynamic_cast<KeyAssignScene*>(rig.scenes().current());
  }
  input::KeyConfig& config() { return rig.app().context().keyConfig; }
};

TEST(KeyAssign, AReleasedButtonIsAssignedAndTheFunctionThatHadItTakesTheOldOne) {
  struct Case {
    const char* name;
    std::string script;  // chooses an entry and releases a button while the screen waits
    std::vector<std::pair<int, int>> changed;  // (config byte, value); every other byte keeps its default
  } cases[] = {
      {"button 2 to function 1: the two swap", "50 press Z\n60 press JOY1_B2\n", {{12, 5}, {13, 4}}},
      {"key X counts as button 2", "50 press Z\n60 press X\n", {{12, 5}, {13, 4}}},
      {"button 5 to function 2: function 5 gets button 2", "40 press DOWN\n50 press Z\n60 press JOY1_B5\n",
       {{13, 8}, {16, 5}}},
      {"button 1 to pause (entry 4)", "40 press UP\n42 press UP\n44 press UP\n50 press Z\n60 press Z\n",
       {{23, 4}, {12, 15}}},
      {"the decision button while waiting assigns button 1", "40 press DOWN\n50 press Z\n60 press Z\n",
       {{13, 4}, {12, 5}}},
      {"its own button changes nothing", "50 press Z\n60 press Z\n", {}},
      {"directions are not buttons", "50 press Z\n60 press DOWN\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRun run("joysticks 1\n" + c.script);
    ASSERT_NE(run.screen, nullptr);
    runTo(run.rig, 52);
    EXPECT_TRUE(run.screen->waitingForButton);
    runTo(run.rig, 53);
    EXPECT_EQ(run.screen->effect(run.screen->cursor)->colour, KeyAssignScene::kWaitingColour);
    runTo(run.rig, 70);
    input::KeyConfig expected;
    for (auto [byte, value] : c.changed) expected.bytes[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(value);
    EXPECT_EQ(run.config().bytes, expected.bytes);
    const bool stillWaiting = c.changed.empty() && std::string(c.name).find("directions") != std::string::npos;
    EXPECT_EQ(run.screen->waitingForButton, stillWaiting);
  }
}

TEST(KeyAssign, ItStartsANewGameAndClearsTheMotionBuffer) {
  EventRig rig;
  testing::writeMenuGame(rig.game);
  rig.beforeScene = [](GameApp& app) {
    app.context().player.score = 4321;
    app.context().player.continues = 0;
    app.context().subWeapons.motionBuffer()[7] = 99;
  };
  rig.start(9001, "");
  rig.frame();
  ASSERT_NE(dynamic_cast<KeyAssignScene*>(rig.scenes().current()), nullptr);
  EXPECT_EQ(rig.app().context().player.score, 0);
  EXPECT_EQ(rig.app().context().player.continues, 3);
  EXPECT_EQ(rig.app().context().subWeapons.motionBuffer()[7], 0);
}

TEST(KeyAssign, ResetRestoresEveryByteKeyboardIncluded) {
  KeyRun run("40 press UP\n42 press UP\n50 press Z\n");  // entry 5
  ASSERT_NE(run.screen, nullptr);
  run.config().bytes[0] = 99;   // a keyboard byte
  run.config().bytes[14] = 30;  // a joystick byte
  runTo(run.rig, 60);
  EXPECT_EQ(run.screen->selection, 5);
  EXPECT_EQ(run.config(), input::KeyConfig{});
  EXPECT_FALSE(run.screen->waitingForButton);
  EXPECT_FALSE(run.screen->leaving);
}

TEST(KeyAssign, TheCursorEasesByAQuarterOfTheDistanceRoundedDown) {
  struct Case {
    const char* name;
    std::string script;
    std::uint64_t from;  // the update of the move
    std::vector<int> steps;  // pixels moved on each update from then on (down positive)
  } cases[] = {
      {"40 pixels down", "40 press DOWN\n", 40, {10, 8, 6, 4, 3, 3, 2, 1, 1, 1, 1, 0, 0}},
      {"40 pixels up", "40 press DOWN\n80 press UP\n", 80, {-10, -7, -5, -4, -3, -2, -2, -1, -1, -1, -1, -1, -1, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyRun run(c.script);
    ASSERT_NE(run.screen, nullptr);
    runTo(run.rig, c.from);
    const CGameObject* cursor = run.screen->effect(run.screen->cursor);
    ASSERT_NE(cursor, nullptr);
    std::vector<int> steps;
    int y = cursor->previousY >> 8;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      run.rig.frame();
      steps.push_back((cursor->previousY >> 8) - y);
      y = cursor->previousY >> 8;
      EXPECT_EQ(cursor->previousX >> 8, 65);
    }
    EXPECT_EQ(steps, c.steps);
  }
}

TEST(KeyAssign, NothingMovesBeforeTheCounterPasses30) {
  struct Case {
    const char* script;
    int selection;
  } cases[] = {{"31 press DOWN\n", 0}, {"32 press DOWN\n", 1}, {"30 press Z\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyRun run(c.script);
    ASSERT_NE(run.screen, nullptr);
    runTo(run.rig, 40);
    EXPECT_EQ(run.screen->selection, c.selection);
    EXPECT_FALSE(run.screen->waitingForButton);
  }
}

TEST(KeyAssign, TheButtonNumbersAreQueuedForTheNextFlush) {
  KeyRun run("");
  ASSERT_NE(run.screen, nullptr);
  run.config().bytes[13] = 17;  // function 2 on button 14
  run.rig.draw();
  std::vector<std::vector<int>> got;  // image, x, y, digit
  for (const DrawRequest& r : run.screen->world.drawQueue.requests()) {
    ASSERT_NE(r.source, nullptr);
    EXPECT_EQ(r.key, 256u);
    EXPECT_EQ(r.source[2] - r.source[0], 15);
    EXPECT_EQ(r.source[3], 17);
    got.push_back({r.image, r.x, r.y, r.source[0] / 16});
  }
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{244, 520, 131, 1},
                                                {244, 520, 171, 4},
                                                {244, 502, 171, 1},
                                                {244, 520, 211, 3},
                                                {244, 520, 251, 4},
                                                {244, 520, 291, 2},
                                                {244, 502, 291, 1}}));
}

// From the title with a joystick: entry 2 opens the screen above the title; an assignment, then
// entry 6 saves, binds and closes, and the title resumes on entry 2.
TEST(KeyAssign, SavingClosesTheScreenAndTheTitleKeepsItsSelection) {
  EventRig rig;
  testing::writeMenuGame(rig.game);
  // Title: down to entry 2, decide (released in update 51): the screen is built in update 51 and
  // initialised in 52; its update k runs in update 52 + k, with input from k = 32 (update 84).
  rig.start(9000, "joysticks 1\n40 press DOWN\n50 press Z\n90 press Z\n100 press JOY1_B3\n110 press UP\n120 press Z\n");
  runTo(rig, 52);
  ASSERT_EQ(rig.scenes().currentNumber(), 9001);
  auto* title = dynamic_cast<TitleScene*>(rig.scenes().current()->beneath);
  ASSERT_NE(title, nullptr);
  auto* screen = dynamic_cast<KeyAssignScene*>(rig.scenes().current());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(title->selection, 2);
  // The default bindings while the screen runs: function 1 on key Z and button 1.
  const auto& mapper = *rig.app().context().inputMapper;
  EXPECT_EQ(mapper.bindings(4), (std::vector<input::InputBinding>{{0, 44}, {1, 4}}));
  runTo(rig, 122);  // the decision is released in update 121
  EXPECT_EQ(screen->selection, 6);
  EXPECT_TRUE(screen->leaving);
  input::KeyConfig expected;
  expected.bytes[12] = 6;  // function 1 on button 3
  expected.bytes[14] = 4;  // function 3 on button 1
  EXPECT_EQ(rig.app().context().keyConfig, expected);
  const auto file = rig.game.folder().readFile("DataE\\UserKey.dat");
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(file->size(), 26u);
  EXPECT_EQ((*file)[0], 0x6B);
  EXPECT_EQ((*file)[1], 0x61);
  EXPECT_EQ((*file)[2 + 12], 6);
  EXPECT_EQ((*file)[2 + 14], 4);
  EXPECT_EQ(mapper.bindings(4), (std::vector<input::InputBinding>{{0, 44}, {1, 6}})) << "bound from the saved assignment";
  runTo(rig, 121 + 15);
  EXPECT_EQ(rig.scenes().current(), screen);
  rig.frame();  // leave counter 15
  ASSERT_EQ(rig.scenes().current(), title);
  EXPECT_EQ(title->selection, 2);
  EXPECT_EQ(title->tickCounter, 51) << "frozen while the screen ran";
  rig.frame();
  EXPECT_EQ(title->selection, 2);
  EXPECT_EQ(testing::menuObject(*title, title->entryObjects[2])[2], 1);
}

}  // namespace
}  // namespace pendulum
