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

#include "app/game_app.h"
#include "frontend/run.h"
#include "frontend/watch.h"
#include "input/input_mapper.h"
#include "input/key_config.h"
#include "menu/key_assign_scene.h"
#include "menu/menu_rig.h"
#include "menu/title_scene.h"
#include "platform/presenter.h"
#include "platform/user_files.h"
#include "scene/game_context.h"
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

// The game's own saves go into the watched folder; they are no change. A file the game wrote and
// someone else then edits is one.
TEST(Watch, TheGamesOwnSavesAreNoChange) {
  testing::TempGameFolder g;
  g.makeDir("DataE");
  g.makeDir("DataA");
  g.writeText("Motion\\a.txt", "1");
  FolderWatcher w(g.root());
  const std::vector<std::uint8_t> keys(26, 0x6B);
  ASSERT_TRUE(writeUserFile("DataE\\UserKey.dat", keys));
  EXPECT_FALSE(w.changed()) << "a new user key file";
  ASSERT_TRUE(writeUserFile("DataE\\UserKey.dat", std::vector<std::uint8_t>(26, 0x61)));
  EXPECT_FALSE(w.changed()) << "the user key file saved again";
  ASSERT_TRUE(writeUserFile("DataA\\replay.rpl", std::vector<std::uint8_t>(80, 0)));
  EXPECT_FALSE(w.changed()) << "a replay";
  g.writeBytes("DataE\\UserKey.dat", std::vector<std::uint8_t>(20, 1));
  EXPECT_TRUE(w.changed()) << "the user key file edited by hand";
  ASSERT_TRUE(writeUserFile("DataE\\UserKey.dat", keys));
  g.writeText("Motion\\a.txt", "12");
  EXPECT_TRUE(w.changed()) << "a save and an edit at once";
  fs::remove(g.root() / "DataA" / "replay.rpl");
  EXPECT_TRUE(w.changed()) << "a saved file removed";
  EXPECT_FALSE(w.changed());
}

// What the run itself writes inside the game folder (a trace, say) is passed over; the rest of the
// folder is still watched.
TEST(Watch, WhatTheRunWritesIsPassedOver) {
  testing::TempGameFolder g;
  g.writeText("Motion\\a.txt", "1");
  g.writeText("out\\old.rpl", "1");
  FolderWatcher w(g.root());
  w.passOver(g.root() / "trace.jsonl");
  w.passOver(g.root() / "out");
  g.writeText("trace.jsonl", "{}");
  g.writeText("out\\0001.rpl", "12345678");
  g.writeText("out\\old.rpl", "12");
  EXPECT_FALSE(w.changed());
  g.writeText("outside.txt", "");
  EXPECT_TRUE(w.changed()) << "a file beside the passed-over folder, its name starting alike";
  g.writeText("Motion\\a.txt", "12");
  EXPECT_TRUE(w.changed());

  // A headless run tracing into its own game folder: the stage is built once and runs on.
  testing::TempGameFolder game;
  writeGame(game);
  RunOptions o;
  o.dataDir = game.root();
  o.headless = true;
  o.ticks = 200;
  o.watch = true;
  o.traceFile = (game.root() / "trace.jsonl").string();
  ASSERT_EQ(runHeadless(o, {}), 0);
  std::vector<std::string> trace;
  std::ifstream in(*o.traceFile);
  for (std::string line; std::getline(in, line);) trace.push_back(line);
  ASSERT_EQ(trace.size(), 200u);
  // Once the stage runs its player it is never built again.
  std::size_t first = 0;
  while (first < trace.size() && playerR0(trace[first]) != 111) ++first;
  ASSERT_LT(first, 10u);
  for (std::size_t i = first; i < trace.size(); ++i) ASSERT_EQ(playerR0(trace[i]), 111) << "update " << i + 1;
}

// Saving on the key-assignment screen of a run with --watch: the screen leaves after its leave
// ticks and the title it was opened over resumes on its entry, bound from the saved assignment.
TEST(Watch, SavingTheKeyAssignmentReloadsNothing) {
  testing::TempGameFolder g;
  testing::writeMenuGame(g);
  const fs::path script = g.root().parent_path() / (g.root().filename().string() + "-keys.txt");
  {
    // Title: down twice to the key assignment, decide; there: button 3 to function 1, up to the
    // save entry, decide (released in update 121 of the run).
    std::ofstream out(script);
    out << "joysticks 1\n40 press DOWN\n50 press Z\n90 press Z\n100 press JOY1_B3\n110 press UP\n120 press Z\n";
  }
  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = 170;
  o.watch = true;
  o.inputFile = script;
  GameApp* app = nullptr;
  // The scene running, by its class (an overlay that closes leaves the current number as it was):
  // 9001 the key assignment, 9000 the title.
  struct Seen {
    std::int32_t scene;
    std::int32_t titleSelection;  // -1 without a title in the chain
  };
  std::vector<Seen> seen;  // after each update
  std::vector<input::InputBinding> function1;
  HeadlessHooks hooks;
  hooks.afterInitialize = [&](GameApp& a) { app = &a; };
  hooks.onFrame = [&](const FrameView& f) {
    if (f.updates == 0) return;
    const Scene* current = app->scenes().current();
    Seen s{dynamic_cast<const KeyAssignScene*>(current) ? 9001 : dynamic_cast<const TitleScene*>(current) ? 9000 : 0, -1};
    for (const Scene* sc = current; sc != nullptr; sc = sc->beneath)
      if (const auto* t = dynamic_cast<const TitleScene*>(sc)) s.titleSelection = t->selection;
    seen.resize(f.updates, Seen{0, -1});
    seen[f.updates - 1] = s;
    function1 = app->context().inputMapper->bindings(4);
  };
  ASSERT_EQ(runHeadless(o, hooks), 0);
  fs::remove(script);
  ASSERT_GE(seen.size(), 160u);

  const auto file = g.folder().readFile("DataE\\UserKey.dat");
  ASSERT_TRUE(file.has_value()) << "saved";
  ASSERT_EQ(file->size(), 26u);
  EXPECT_EQ((*file)[2 + 12], 6) << "function 1 on button 3";
  // The screen stays for its leave ticks after the save, then the title comes back on entry 2.
  std::size_t saved = 0;
  for (std::size_t u = 100; u + 1 < seen.size() && saved == 0; ++u)
    if (seen[u].scene == 9001 && seen[u + 1].scene == 9000) saved = u;
  ASSERT_NE(saved, 0u) << "the screen never closed";
  EXPECT_EQ(saved, 121u + 14u) << "the leave ticks";
  std::size_t off = 0;  // the first update after the screen closed without the title on entry 2
  for (std::size_t u = saved + 1; u < seen.size() && off == 0; ++u)
    if (seen[u].scene != 9000 || seen[u].titleSelection != 2) off = u;
  EXPECT_EQ(off, 0u) << "scene " << seen[off].scene << ", title entry " << seen[off].titleSelection;
  EXPECT_EQ(function1, (std::vector<input::InputBinding>{{0, 44}, {1, 6}}));
}

// A reload while the key-assignment screen runs (with the default bindings, and an assignment not
// yet saved) leaves the bindings of the user key file in force.
TEST(Watch, AReloadDuringTheKeyAssignmentKeepsTheUserKeyFile) {
  testing::EventRig rig;
  testing::writeMenuGame(rig.game);
  input::KeyConfig file;
  file.bytes[12] = 6;  // function 1 on button 3
  file.bytes[14] = 4;  // function 3 on button 1
  std::vector<std::uint8_t> bytes(input::KeyConfig::kFileSize);
  bytes[0] = 0x6B;  // "ka"
  bytes[1] = 0x61;
  std::copy(file.bytes.begin(), file.bytes.end(), bytes.begin() + 2);
  rig.game.writeBytes("DataE\\UserKey.dat", bytes);
  // The screen opens in update 51 and waits for a button from 91; button 2 goes to function 1.
  rig.start(9000, "joysticks 1\n40 press DOWN\n50 press Z\n90 press Z\n100 press JOY1_B2\n");
  testing::runTo(rig, 110);
  ASSERT_EQ(rig.scenes().currentNumber(), 9001);
  const input::InputMapper& mapper = *rig.app().context().inputMapper;
  ASSERT_EQ(mapper.bindings(4), (std::vector<input::InputBinding>{{0, 44}, {1, 4}})) << "the screen's defaults";
  ASSERT_EQ(rig.app().context().keyConfig.bytes[12], 5) << "assigned, not saved";

  reloadGame(rig.app());
  EXPECT_EQ(rig.scenes().currentNumber(), 9000);
  EXPECT_EQ(rig.app().context().keyConfig, file);
  EXPECT_EQ(mapper.bindings(4), (std::vector<input::InputBinding>{{0, 44}, {1, 6}}));
  EXPECT_EQ(mapper.bindings(6), (std::vector<input::InputBinding>{{0, 46}, {1, 4}}));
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
