// `pendulum --debug`: the overlay shows over the game and changes nothing in it. A replay played
// with and without the overlay gives the same trace, tick for tick.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/debug_overlay.h"
#include "frontend/run.h"
#include "platform/presenter.h"
#include "stage/stage_rig.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;

constexpr int kOffset = 3;  // stage tick t runs in update t + 3
constexpr std::uint64_t kRunTicks = 520;
constexpr std::uint64_t kShownTick = 500;  // a frame with the player and its shots on screen

struct RunResult {
  std::vector<std::string> trace;
  std::vector<std::uint32_t> frame;  // the frame presented after kShownTick updates
};

RunResult run(testing::TempGameFolder& g, const std::string& name, const std::function<void(RunOptions&)>& more) {
  const fs::path base = g.root().parent_path() / (g.root().filename().string() + "-" + name);
  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = kRunTicks;
  o.traceFile = base.string() + ".jsonl";
  more(o);
  RunResult r;
  HeadlessHooks hooks;
  hooks.onFrame = [&r](const FrameView& f) {
    if (f.updates == kShownTick)
      r.frame.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
  };
  EXPECT_EQ(runHeadless(o, hooks), 0);
  std::ifstream in(*o.traceFile);
  for (std::string line; std::getline(in, line);) r.trace.push_back(line);
  fs::remove(*o.traceFile);
  return r;
}

std::size_t countColour(const std::vector<std::uint32_t>& frame, std::uint32_t rgb) {
  std::size_t n = 0;
  for (std::uint32_t p : frame) n += (p & 0xFFFFFFu) == rgb;
  return n;
}

TEST(DebugOverlay, AReplayPlaysTheSameWithAndWithoutTheOverlay) {
  testing::TempGameFolder g;
  g.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:1101;\r\n");
  testing::StageGame game;
  game.mapLines = 200;
  game.startY = 9000;
  game.playerType = "#setparam:0,0,0,0,0,0,0,0,0,0,0,0,0,0,2;\r\n#setshape:0,1,0,1,0,-8,8,-8,8;\r\n";
  game.write(g);
  g.writeBytes("DataA\\map.map", testing::mapBytes(200, {{150, 2, 0x10003}, {160, 7, 0x30004}, {170, 0, 5}}));

  // A live run with steering and fire, recorded; then its replay, with and without the overlay.
  std::string script;
  for (int t = 365; t < 510; t += 9) script += std::to_string(t + kOffset) + " press Z 4\n";
  script += std::to_string(370 + kOffset) + " press RIGHT 20\n" + std::to_string(400 + kOffset) + " press LEFT 35\n" +
            std::to_string(450 + kOffset) + " press UP 30\n";
  const fs::path dir = g.root().parent_path() / (g.root().filename().string() + "-rec");
  const fs::path input = g.root().parent_path() / (g.root().filename().string() + "-script.txt");
  std::ofstream(input) << script;
  const RunResult live = run(g, "live", [&](RunOptions& o) {
    o.inputFile = input;
    o.recordDir = dir;
  });
  const fs::path replay = dir / "0001.rpl";
  ASSERT_TRUE(fs::exists(replay));

  const RunResult plain = run(g, "plain", [&](RunOptions& o) { o.inputFile = replay; });
  const RunResult debug = run(g, "debug", [&](RunOptions& o) {
    o.inputFile = replay;
    o.debugOverlay = true;
  });
  fs::remove_all(dir);
  fs::remove(input);

  ASSERT_EQ(plain.trace.size(), kRunTicks);
  ASSERT_EQ(debug.trace.size(), plain.trace.size());
  for (std::size_t i = 0; i < plain.trace.size(); ++i) ASSERT_EQ(debug.trace[i], plain.trace[i]) << "update " << i + 1;
  EXPECT_EQ(plain.trace, live.trace);
  // Worth comparing: the player moved and fired (type 30 is its main shot).
  EXPECT_NE(plain.trace[kShownTick - 1].find("\"type\":30,"), std::string::npos);

  // The overlay did draw: the player's hit rectangle in its colour, and the shaded panel.
  ASSERT_EQ(plain.frame.size(), 640u * 480u);
  ASSERT_EQ(debug.frame.size(), plain.frame.size());
  EXPECT_EQ(countColour(plain.frame, 0x40FF40), 0u);
  EXPECT_GE(countColour(debug.frame, 0x40FF40), 4u * 16u);  // at least the rectangle's sides
  EXPECT_NE(debug.frame, plain.frame);
}

TEST(DebugOverlay, TextUsesItsGlyphsAndStaysInsideThePicture) {
  Picture p(40, 12);
  DebugOverlay::drawText(p, 1, 1, "10", 0xFFFFFFFFu, 1);
  // "1" is .#./##./.#./.#./### and "0" a ring: row by row from (1, 1).
  const char* want[] = {".#..###.", "##..#.#.", ".#..#.#.", ".#..#.#.", "###.###."};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(p.row(1 + y)[1 + x] == 0xFFFFFFFFu, want[y][x] == '#') << x << "," << y;
  // Text running off every edge draws what fits and nothing else.
  DebugOverlay::drawText(p, -5, -3, "MMMMMMMMMMMMMMMMMMMMM", 0xFF0000FFu, 2);
  DebugOverlay::drawText(p, 30, 8, "WWWW", 0xFF0000FFu, 2);
  EXPECT_EQ(p.row(0)[0], 0xFF0000FFu);  // the lower right of the first M's top
  EXPECT_EQ(p.row(11)[39], 0xFF0000FFu);  // the first W's left side
  EXPECT_EQ(p.width(), 40);
}

}  // namespace
}  // namespace pendulum
