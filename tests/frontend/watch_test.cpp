// `pendulum --watch`: a headless run of a fixture stage whose player runs a motion script. The
// script is edited while the game runs; the stage is rebuilt with the new script, and a broken
// edit is reported as it would be at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/run.h"
#include "frontend/watch.h"
#include "platform/presenter.h"
#include "stage/stage_rig.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;

// The player's script: R0 set to `value` every tick.
std::string script(const std::string& value, const std::string& extra = "") {
  return "#setcellmaxauto:0;\r\n#flag:0;\r\n#setregister:0," + value + ";\r\n" + extra +
         "#stop:0;\r\n#jumptoflag:0;\r\n";
}

// R0 of the player (the first object of the line, category SC), or -1 without one.
long long playerR0(const std::string& line) {
  const auto sc = line.find("{\"cat\":\"SC\"");
  if (sc == std::string::npos) return -1;
  const auto r = line.find("\"r\":[", sc);
  return std::stoll(line.substr(r + 5));
}

void writeGame(testing::TempGameFolder& g) {
  g.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:1101;\r\n");
  g.writeText("Motion\\DefineMotion.txt", "#setmotionmax:1;\r\n#setmotion:Motion\\player.txt;\r\n");
  g.writeText("Motion\\player.txt", script("111"));
  testing::StageGame game;
  game.playerType = "#setbase:0,0,-1,0;\r\n";  // motion 0, no sprite
  game.write(g);
}

TEST(Watch, AnEditedMotionScriptIsRunByTheRebuiltStage) {
  testing::TempGameFolder g;
  writeGame(g);
  constexpr std::uint64_t kEdit = 40, kBrokenEdit = 80, kTicks = 120;

  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = kTicks;
  o.watch = true;
  o.traceFile = (g.root().parent_path() / (g.root().filename().string() + "-watch.jsonl")).string();
  std::vector<std::pair<std::uint64_t, std::string>> dialogs;  // update count, text
  std::uint64_t updates = 0;
  HeadlessHooks hooks;
  // The edits happen between frames, as an editor's save does; the run looks at the folder before
  // each update.
  hooks.onFrame = [&](const FrameView& f) {
    updates = f.updates;
    if (f.updates == kEdit) g.writeText("Motion\\player.txt", script("22222"));
    if (f.updates == kBrokenEdit) g.writeText("Motion\\player.txt", script("33333", "#setregistr:1,1;\r\n"));
  };
  hooks.onDialog = [&](const Dialog& d) { dialogs.emplace_back(updates, d.text); };
  ASSERT_EQ(runHeadless(o, hooks), 0);

  std::vector<std::string> trace;
  std::ifstream in(*o.traceFile);
  for (std::string line; std::getline(in, line);) trace.push_back(line);
  fs::remove(*o.traceFile);
  ASSERT_EQ(trace.size(), kTicks);

  // Trace line i is written after update i + 1. Before the edit the old script runs; the edit is
  // seen before update kEdit + 1, which builds the stage afresh (its loading screen first) and
  // its player then runs the new script; likewise for the broken edit.
  EXPECT_EQ(playerR0(trace[kEdit - 1]), 111);
  EXPECT_EQ(playerR0(trace[kEdit]), -1) << "the stage is rebuilt: no player yet\n" << trace[kEdit];
  long long afterEdit = -1, afterBroken = -1;
  for (std::uint64_t i = kEdit; i < kBrokenEdit; ++i) {
    const long long r0 = playerR0(trace[i]);
    EXPECT_NE(r0, 111) << "update " << i + 1;
    if (r0 != -1) afterEdit = r0;
  }
  for (std::uint64_t i = kBrokenEdit; i < kTicks; ++i)
    if (playerR0(trace[i]) != -1) afterBroken = playerR0(trace[i]);
  EXPECT_EQ(afterEdit, 22222);
  EXPECT_EQ(afterBroken, 33333);  // the bad statement is reported and skipped, the rest runs

  // The broken statement is reported once, at the reload, with the engine's own message; the
  // good edit reported nothing new.
  std::vector<std::pair<std::uint64_t, std::string>> motionDialogs;
  for (const auto& d : dialogs)
    if (d.second.find("player.txt") != std::string::npos) motionDialogs.push_back(d);
  ASSERT_EQ(motionDialogs.size(), 1u);
  EXPECT_EQ(motionDialogs[0].first, kBrokenEdit);
  EXPECT_EQ(motionDialogs[0].second, "Motion\\player.txt  setregistr  7行目 そんなコマンドないです");
}

TEST(Watch, FolderWatcherSeesChangedAddedAndRemovedFiles) {
  testing::TempGameFolder g;
  g.writeText("Motion\\a.txt", "1");
  FolderWatcher w(g.root());
  EXPECT_FALSE(w.changed());
  g.writeText("Motion\\a.txt", "12");
  EXPECT_TRUE(w.changed());
  EXPECT_EQ(w.lastChanges(), std::vector<std::string>{"Motion/a.txt"});
  EXPECT_FALSE(w.changed());  // once per change
  g.writeText("DataA\\new.txt", "");
  g.writeText("Motion\\a.txt", "123");
  EXPECT_TRUE(w.changed());
  EXPECT_EQ(w.lastChanges(), (std::vector<std::string>{"DataA/new.txt", "Motion/a.txt"}));
  fs::remove(g.root() / "DataA" / "new.txt");
  EXPECT_TRUE(w.changed());
  EXPECT_EQ(w.lastChanges(), std::vector<std::string>{"DataA/new.txt"});  // removed
  EXPECT_FALSE(w.changed());
}

// The line every reload prints, and the notice a window shows for a while.
TEST(Watch, ReloadIsReportedByALineAndANotice) {
  EXPECT_EQ(reloadMessage(40, {"Motion/player.txt"}), "reloaded at update 40: Motion/player.txt");
  EXPECT_EQ(reloadMessage(7, {"a", "b", "c", "d", "e", "f", "g"}), "reloaded at update 7: a, b, c, d, e and 2 more");

  ReloadNotice notice;
  Picture frame(640, 480, false, 0xFF336699u);
  notice.draw(frame);  // nothing to show
  EXPECT_TRUE(std::all_of(frame.pixels().begin(), frame.pixels().end(), [](std::uint32_t p) { return p == 0xFF336699u; }));
  notice.show("reloaded at update 40: Motion/player.txt", 2);
  for (int i = 0; i < 3; ++i) {
    Picture f(640, 480, false, 0xFF336699u);
    notice.draw(f);
    const auto top = f.pixels().subspan(0, 640 * 460);
    const auto bottom = f.pixels().subspan(640 * 461);
    // The frame's top is untouched; its bottom strip holds the text for two frames, then nothing.
    EXPECT_TRUE(std::all_of(top.begin(), top.end(), [](std::uint32_t p) { return p == 0xFF336699u; }));
    const bool text = std::any_of(bottom.begin(), bottom.end(), [](std::uint32_t p) { return p == 0xFFFFFF00u; });
    EXPECT_EQ(text, i < 2) << i;
  }
}

}  // namespace
}  // namespace pendulum
