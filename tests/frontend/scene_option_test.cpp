// `pendulum --scene N` and the trace's "stack" key: a headless run of a fixture stage started
// directly, whose trace names the live scenes from the bottom while the loading screen is the
// current scene and after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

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
                                  std::uint64_t ticks, int& rc) {
  RunOptions o;
  o.dataDir = game;
  o.headless = true;
  o.ticks = ticks;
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

}  // namespace
}  // namespace pendulum
