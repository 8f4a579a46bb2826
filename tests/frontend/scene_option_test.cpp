// `pendulum --scene N` and the trace's "stack" key: a headless run of a fixture stage started
// directly, whose trace names the live scenes from the bottom while the loading screen is the
// current scene and after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/motion_trace.h"
#include "frontend/run.h"
#include "stage/stage_rig.h"

namespace pendulum {
namespace {

// The value of the "stack" key of a trace line, as written ("[1101,9999]").
std::string stackOf(const std::string& line) {
  const auto at = line.rfind("\"stack\":");
  if (at == std::string::npos) return "";
  return line.substr(at + 8, line.find(']', at) - at - 7);
}

std::vector<std::string> runTrace(const std::filesystem::path& game, std::optional<std::int32_t> scene,
                                  std::optional<std::uint64_t> ticks, int& rc,
                                  std::optional<std::filesystem::path> input = std::nullopt) {
  RunOptions o;
  o.dataDir = game;
  o.headless = true;
  o.ticks = ticks;
  o.inputFile = input;
  o.startScene = scene;
  o.traceFile = (game.parent_path() / (game.filename().string() + "-scene.jsonl")).string();
  rc = runHeadless(o);
  std::vector<std::string> trace;
  std::ifstream in(*o.traceFile);
  for (std::string line; std::getline(in, line);) trace.push_back(line);
  std::filesystem::remove(*o.traceFile);
  return trace;
}

TEST(SceneOption, StartsAtTheSceneGivenAndTheTraceShowsTheStack) {
  testing::TempGameFolder g;
  testing::StageGame game;
  game.write(g);  // stage 1101; no DataE\sbwpassign.txt, so the game would start at the title

  int rc = -1;
  const auto title = runTrace(g.root(), std::nullopt, 3, rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(title.size(), 3u);
  EXPECT_EQ(stackOf(title[0]), "[9000]");

  const auto stage = runTrace(g.root(), 1101, 40, rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(stage.size(), 40u);
  // The stage reads its files and opens its loading screen above itself on its first update; the
  // current scene is then 9999, and the stack tells which stage is beneath it.
  EXPECT_EQ(stackOf(stage[0]), "[1101,9999]") << stage[0];
  EXPECT_NE(stage[0].find("\"scene\":9999"), std::string::npos) << stage[0];
  // Once loaded, the stage runs with its player (category SC) and a fresh game state.
  EXPECT_EQ(stackOf(stage.back()), "[1101]") << stage.back();
  EXPECT_NE(stage.back().find("{\"cat\":\"SC\""), std::string::npos);
  EXPECT_NE(stage.back().find("\"score\":0,"), std::string::npos);

  // A number the game does not know starts nothing.
  const auto none = runTrace(g.root(), 1234, 3, rc);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(none.empty());
}

// A replay given without --ticks ends the run with its last record; --ticks still decides when
// given.
TEST(ReplayInput, AHeadlessRunEndsWithItsReplayUnlessTicksSaysOtherwise) {
  testing::TempGameFolder g;
  testing::StageGame game;
  game.write(g);
  const auto replay = g.root().parent_path() / (g.root().filename().string() + "-25.rpl");
  {
    std::ofstream out(replay, std::ios::binary);
    const std::string records(25 * 8, '\0');
    out.write(records.data(), static_cast<std::streamsize>(records.size()));
  }
  int rc = -1;
  EXPECT_EQ(runTrace(g.root(), 1101, std::nullopt, rc, replay).size(), 25u);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(runTrace(g.root(), 1101, 40, rc, replay).size(), 40u);
  EXPECT_EQ(rc, 0);
  std::filesystem::remove(replay);
}

// --trace-motion SC:0 writes, beside the trace, every cell the player's script runs with its file,
// line, operation and the registers after it.
TEST(TraceMotion, WritesEveryCellOfTheChosenTypeBesideTheTrace) {
  testing::TempGameFolder g;
  g.writeText("Motion\\DefineMotion.txt", "#setmotionmax:1;\r\n#setmotion:Motion\\player.txt;\r\n");
  // Line 3 is blank and line 4 a comment: cells follow the statements, lines the text.
  g.writeText("Motion\\player.txt",
              "#setcellmaxauto:0;\r\n#flag:0;\r\n\r\n// count\r\n#addregister:0,5;\r\n#stop:0;\r\n#jumptoflag:0;\r\n");
  testing::StageGame game;
  game.playerType = "#setbase:0,0,-1,0;\r\n";  // motion 0, no sprite
  game.write(g);

  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = 40;
  o.startScene = 1101;
  o.traceMotion = "sc:0";
  o.traceFile = (g.root().parent_path() / (g.root().filename().string() + "-tm.jsonl")).string();
  const std::string motionFile = motionTracePath(*o.traceFile);
  EXPECT_EQ(motionFile, (g.root().parent_path() / (g.root().filename().string() + "-tm.motion.txt")).string());
  ASSERT_EQ(runHeadless(o), 0);
  std::vector<std::string> lines;
  std::ifstream in(motionFile);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(*o.traceFile);
  std::filesystem::remove(motionFile);

  // The player appears once the loading screen has finished; from then on each tick runs the
  // stop it waited at is left behind: jumptoflag, flag, addregister, stop.
  ASSERT_GE(lines.size(), 8u);
  const auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find("addregister") != std::string::npos; });
  ASSERT_NE(first, lines.end());
  const std::string tick = first->substr(0, first->find(' '));
  EXPECT_EQ(first->substr(tick.size()),
            " SC#0 Motion\\player.txt:5 cell 2 addregister:0,5 r=[5,0,0,0,0,0,0,0,0,0,0,0]");
  EXPECT_EQ(*(first + 1), tick + " SC#0 Motion\\player.txt:6 cell 3 stop: r=[5,0,0,0,0,0,0,0,0,0,0,0]");
  const std::string next = std::to_string(std::stoi(tick) + 1);
  EXPECT_EQ(*(first + 2), next + " SC#0 Motion\\player.txt:7 cell 4 jumptoflag:0 r=[5,0,0,0,0,0,0,0,0,0,0,0]");
  EXPECT_EQ(*(first + 3), next + " SC#0 Motion\\player.txt:2 cell 1 flag:0 r=[5,0,0,0,0,0,0,0,0,0,0,0]");
  EXPECT_EQ(*(first + 4), next + " SC#0 Motion\\player.txt:5 cell 2 addregister:0,5 r=[10,0,0,0,0,0,0,0,0,0,0,0]");
  // Only the chosen category and type: no other object's cells.
  for (const std::string& l : lines) EXPECT_NE(l.find(" SC#0 "), std::string::npos) << l;

  EXPECT_FALSE(parseMotionTraceTarget("XX:1"));
  EXPECT_FALSE(parseMotionTraceTarget("EC:"));
  EXPECT_FALSE(parseMotionTraceTarget("EC9"));
  ASSERT_TRUE(parseMotionTraceTarget("eb:12"));
  EXPECT_EQ(parseMotionTraceTarget("eb:12")->category, ObjectCategory::EB);
}

}  // namespace
}  // namespace pendulum
