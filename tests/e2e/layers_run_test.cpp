// A headless run of a small game whose English translation and a patch folder rewrite its start
// scene: the run reads each file from the layer that holds it, as `pendulum --headless --language
// en --patch DIR` does.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "frontend/run.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

std::int32_t startSceneOf(const RunOptions& options) {
  std::optional<std::int32_t> start;
  HeadlessHooks hooks;
  hooks.afterInitialize = [&](GameApp& app) { start = app.startScene(); };
  EXPECT_EQ(runHeadless(options, hooks), 0);
  return start.value_or(-2);
}

TEST(LayersRun, TheLanguageAndPatchFoldersAreReadOverTheGame) {
  testing::TempGameFolder g;
  g.writeText("DataE/sbwpassign.txt", "#rewritestartscene:9001;\r\n");
  g.writeText("Lang/en/DataE/SBWPASSIGN.TXT", "#rewritestartscene:9002;\r\n");
  g.writeText("Lang/ja/readme.txt", "no data here");
  g.writeText("mods/late/DataE/sbwpassign.txt", "#rewritestartscene:9004;\r\n");
  g.makeDir("mods/early");

  RunOptions options;
  options.dataDir = g.root();
  options.headless = true;
  options.ticks = 1;
  EXPECT_EQ(startSceneOf(options), 9001);  // the game's own
  options.language = "en";
  EXPECT_EQ(startSceneOf(options), 9002);  // Lang/en over it
  options.language = "ja";
  EXPECT_EQ(startSceneOf(options), 9001);  // Lang/ja holds no such file
  options.language = "de";
  EXPECT_EQ(startSceneOf(options), 9001);  // no Lang/de: the game's own texts
  options.language = "en";
  options.patches = {g.root() / "mods" / "late"};
  EXPECT_EQ(startSceneOf(options), 9004);  // a patch comes before the language
  options.patches = {g.root() / "mods" / "late", g.root() / "mods" / "early"};
  EXPECT_EQ(startSceneOf(options), 9004);  // the last given is read first, but holds nothing
}

}  // namespace
}  // namespace pendulum
