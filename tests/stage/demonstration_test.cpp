// The demonstration (scene 9991): a stage read from "DataE\Demonstration.txt" that plays a replay
// and ends in the title on a key press, on the release of a held button, at the end of the
// replay, on a clear or at the continue point of a game over; without a replay it is a stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/run.h"
#include "scene/game_context.h"
#include "stage/stage_rig.h"
#include "world/game_object.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;
using testing::EventRig;
using testing::StageGame;

constexpr int kOffset = 3;  // stage tick t runs in update t + 3
constexpr int kDemoScene = 9991;

// ---- Headless runs with --trace ----

constexpr int kReplayTicks = 500;
constexpr std::uint64_t kRunTicks = 560;

std::vector<std::string> runAndTrace(testing::TempGameFolder& g, const std::string& name, const std::string& script) {
  const fs::path trace = g.root().parent_path() / (g.root().filename().string() + "-" + name + ".jsonl");
  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = kRunTicks;
  o.traceFile = trace.string();
  if (!script.empty()) {
    const fs::path input = g.root().parent_path() / (g.root().filename().string() + "-" + name + ".txt");
    std::ofstream(input) << script;
    o.inputFile = input;
  }
  EXPECT_EQ(runHeadless(o, HeadlessHooks{}), 0);
  std::vector<std::string> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  fs::remove(trace);
  if (o.inputFile) fs::remove(*o.inputFile);
  return lines;
}

// A stage with a wall and a few enemies; `path` is its setting file, `start` the start scene.
void writeGame(testing::TempGameFolder& g, const std::string& path, int start, const std::string& replayCommands) {
  g.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:" + std::to_string(start) + ";\r\n");
  StageGame game;
  game.settingPath = path;
  game.mapLines = 200;
  game.startY = 9000;
  game.extraSettings = replayCommands + "#setreplaytime:" + std::to_string(kReplayTicks) + ";\r\n";
  game.playerType = "#setparam:0,0,0,0,0,0,0,0,0,0,0,0,0,0,2;\r\n";
  game.write(g);
  g.writeBytes("DataA\\map.map", testing::mapBytes(200, {{150, 2, 0x10003}, {160, 7, 0x30004}, {170, 0, 5}}));
}

int firstLineWith(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

TEST(Demonstration, PlaysItsReplayWithTheRecordedTraceAndThenShowsTheTitle) {
  testing::TempGameFolder g;
  // A stage played live and recorded into DataE\demo.rpl.
  writeGame(g, "DataA\\01_StageSetting.txt", 1101, "#savereplay:DataE\\demo.rpl;\r\n");
  std::string script;
  for (int t = 362; t < 480; t += 8) script += std::to_string(t + kOffset) + " press Z 3\n";
  script += std::to_string(370 + kOffset) + " press RIGHT 20\n" + std::to_string(410 + kOffset) + " press LEFT 30\n" +
            std::to_string(450 + kOffset) + " press C\n";
  const std::vector<std::string> recorded = runAndTrace(g, "live", script);
  ASSERT_EQ(recorded.size(), kRunTicks);
  ASSERT_TRUE(g.folder().readFile("DataE\\demo.rpl").has_value());

  // The demonstration plays that replay: the same trace, update for update, while it lasts.
  writeGame(g, "DataE\\Demonstration.txt", kDemoScene, "#loadreplay:DataE\\demo.rpl;\r\n");
  const std::vector<std::string> demo = runAndTrace(g, "demo", "");
  ASSERT_EQ(demo.size(), kRunTicks);
  const int end = kReplayTicks + kOffset;  // the update of stage tick 500: the replay is over
  // The lines differ only in the stack's bottom scene: 9991 for the demonstration, 1101 live.
  auto stage = [](std::string line, const std::string& from, const std::string& to) {
    const auto at = line.rfind("\"stack\":[" + from);
    if (at != std::string::npos) line.replace(at + 9, from.size(), to);
    return line;
  };
  for (int i = 0; i < end; ++i) {
    ASSERT_NE(demo[static_cast<std::size_t>(i)].find("\"stack\":[9991"), std::string::npos) << "update " << i;
    ASSERT_EQ(stage(demo[static_cast<std::size_t>(i)], "9991", "1101"), recorded[static_cast<std::size_t>(i)])
        << "update " << i;
  }
  EXPECT_EQ(firstLineWith(demo, "\"scene\":9000"), end) << "the title follows the end of the replay";
  EXPECT_EQ(firstLineWith(recorded, "\"scene\":9000"), -1);
  // The run was worth repeating: the player turned and fired its main shot (type 30).
  EXPECT_EQ(recorded[380 + kOffset].find("\"directionHold\":0,"), std::string::npos);
  EXPECT_NE(recorded[400 + kOffset].find("\"type\":30,"), std::string::npos);

  // A key pressed during the demonstration returns to the title in the update of the press.
  const int press = 420 + kOffset;
  const std::vector<std::string> pressed = runAndTrace(g, "pressed", std::to_string(press) + " press RIGHT\n");
  ASSERT_EQ(pressed.size(), kRunTicks);
  for (int i = 0; i < press; ++i)
    ASSERT_EQ(stage(pressed[static_cast<std::size_t>(i)], "9991", "1101"), recorded[static_cast<std::size_t>(i)])
        << "update " << i;
  EXPECT_EQ(firstLineWith(pressed, "\"scene\":9000"), press);
}

// ---- Scenario runs ----

StageGame demoGame() {
  StageGame game;
  game.settingPath = "DataE\\Demonstration.txt";
  game.mapLines = 400;
  game.startY = 18000;
  return game;
}

TEST(Demonstration, ADirectionKeyReturnsToTheTitleOnItsTick) {
  EventRig rig;
  StageGame game = demoGame();
  game.extraSettings = "#loadreplay:DataE\\none.rpl;\r\n#setreplaytime:3000;\r\n";
  game.write(rig.game);
  const int press = 200 + kOffset;
  StageScene* s = testing::startScene<StageScene>(rig, kDemoScene, std::to_string(press) + " press UP\n");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->setting.nextScene, 9000);
  EXPECT_TRUE(s->playingBack());
  while (rig.updates() < static_cast<std::uint64_t>(press)) rig.frame();
  EXPECT_EQ(rig.scenes().current(), s);
  rig.frame();
  EXPECT_EQ(rig.scenes().currentNumber(), 9000);
}

TEST(Demonstration, EndsInTheTitleOnAClearWhateverItsNextScene) {
  EventRig rig;
  StageGame game = demoGame();
  game.startY = 244;  // cleared in the update of tick 0
  game.nextScene = 1102;
  game.extraSettings = "#loadreplay:DataE\\none.rpl;\r\n#setreplaytime:3000;\r\n";
  game.write(rig.game);
  StageScene* s = testing::startScene<StageScene>(rig, kDemoScene);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->cleared);
  for (int i = 0; i < 2000 && rig.scenes().current() == s; ++i) rig.frame();
  EXPECT_TRUE(s->allPaid);
  EXPECT_EQ(rig.scenes().currentNumber(), 9000);
}

TEST(Demonstration, AGameOverReturnsToTheTitleAtItsContinuePoint) {
  struct Case {
    std::int32_t continues;
    std::uint32_t titleAt;  // sequence tick whose pass returns to the title
  } cases[] = {{3, 565}, {0, 610}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.continues);
    EventRig rig;
    StageGame game = demoGame();
    game.extraSettings = "#loadreplay:DataE\\none.rpl;\r\n#setreplaytime:3000;\r\n";
    game.write(rig.game);
    StageScene* s = testing::startScene<StageScene>(rig, kDemoScene);
    ASSERT_NE(s, nullptr);
    rig.app().context().player.continues = c.continues;
    testing::runUntil(rig, s, 400);
    s->playerObject()->life = 0;
    rig.frame();
    ASSERT_TRUE(s->gameOver);
    for (int i = 0; i < 1000 && rig.scenes().current() == s && s->sequence < c.titleAt; ++i) rig.frame();
    EXPECT_EQ(rig.scenes().current(), s);
    rig.frame();
    EXPECT_EQ(rig.scenes().currentNumber(), 9000);
    EXPECT_FALSE(s->continueShown) << "no continue screen for a demonstration";
  }
}

TEST(Demonstration, WithoutAReplayItIsAPlayableStageThatEndsInItsNextScene) {
  EventRig rig;
  StageGame game = demoGame();
  game.startY = 244;
  game.nextScene = 1102;
  game.write(rig.game);
  // Live input: Z twice skips the tally.
  StageScene* s = testing::startScene<StageScene>(
      rig, kDemoScene, std::to_string(200 + kOffset) + " press Z\n" + std::to_string(202 + kOffset) + " press Z\n");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->playingBack());
  ASSERT_TRUE(s->cleared);
  for (int i = 0; i < 1000 && rig.scenes().current() == s; ++i) rig.frame();
  EXPECT_LT(s->allPaidAt, 210) << "the live presses skipped the tally";
  EXPECT_EQ(rig.scenes().currentNumber(), 1102);
}

TEST(Demonstration, TheTitleStartsItAndReleasingAButtonHeldSinceEndsIt) {
  EventRig rig;
  StageGame game = demoGame();
  game.extraSettings = "#loadreplay:DataE\\none.rpl;\r\n#setreplaytime:3000;\r\n";
  game.write(rig.game);
  // X (function 2) goes down on the title and is let go during the demonstration.
  const int release = 1300;
  rig.start(9000, "10 down X\n" + std::to_string(release) + " up X\n");
  StageScene* s = nullptr;
  for (int i = 0; i < 1300 && s == nullptr; ++i) {
    rig.frame();
    s = dynamic_cast<StageScene*>(rig.scenes().current());
  }
  ASSERT_NE(s, nullptr) << "the title starts the demonstration after 1200 ticks";
  EXPECT_EQ(s->sceneNumber, kDemoScene);
  while (rig.updates() < static_cast<std::uint64_t>(release)) {
    ASSERT_EQ(rig.scenes().current() == s || rig.scenes().currentNumber() == 9999, true);
    rig.frame();
  }
  EXPECT_GT(s->tick, 0u) << "the demonstration ran with the button held";
  rig.frame();  // the release
  EXPECT_EQ(rig.scenes().currentNumber(), 9000);
}

}  // namespace
}  // namespace pendulum
