// A stage recorded headless and played back from its replay: the per-tick trace of the play-back
// runs equals the recorded run's, run after run; a missing replay plays no input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frontend/run.h"
#include "frontend/stage_recorder.h"
#include "support/file_size_cap.h"
#include "stage/stage_rig.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;

constexpr int kOffset = 3;        // stage tick t runs in update t + 3
constexpr int kReplayTicks = 600;  // the replay's length
constexpr std::uint64_t kRunTicks = 560;

std::vector<std::string> runAndTrace(testing::TempGameFolder& g, const std::string& name, const std::string& script = "",
                                     std::vector<std::string>* dialogs = nullptr,
                                     const std::function<void(RunOptions&)>& more = {}) {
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
  if (more) more(o);
  HeadlessHooks hooks;
  hooks.onDialog = [dialogs](const Dialog& d) {
    if (dialogs != nullptr) dialogs->push_back(d.text);
  };
  EXPECT_EQ(runHeadless(o, hooks), 0);
  std::vector<std::string> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  fs::remove(trace);
  if (o.inputFile) fs::remove(*o.inputFile);
  return lines;
}

// The stage, with the given replay commands; a wall and a few enemies to steer and shoot among.
void writeGame(testing::TempGameFolder& g, const std::string& replayCommands) {
  g.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:1101;\r\n");
  testing::StageGame game;
  game.mapLines = 200;
  game.startY = 9000;
  game.extraSettings = replayCommands + "#setreplaytime:" + std::to_string(kReplayTicks) + ";\r\n";
  game.playerType = "#setparam:0,0,0,0,0,0,0,0,0,0,0,0,0,0,2;\r\n";
  game.write(g);
  g.writeBytes("DataA\\map.map", testing::mapBytes(200, {{150, 2, 0x10003}, {160, 7, 0x30004}, {170, 0, 5}}));
}

TEST(StageReplay, PlayBackRepeatsTheRecordedRunTickForTick) {
  testing::TempGameFolder g;
  writeGame(g, "#savereplay:DataE\\play.rpl;\r\n");
  // Steer, fire in bursts and switch weapons once control is given (stage tick 360).
  std::string script;
  for (int t = 365; t < 540; t += 9) script += std::to_string(t + kOffset) + " press Z 4\n";
  script += std::to_string(370 + kOffset) + " press RIGHT 20\n" + std::to_string(400 + kOffset) + " press LEFT 35\n" +
            std::to_string(450 + kOffset) + " press UP 30\n" + std::to_string(500 + kOffset) + " press C\n";
  const std::vector<std::string> recorded = runAndTrace(g, "recorded", script);
  ASSERT_EQ(recorded.size(), kRunTicks);
  const auto file = g.folder().readFile("DataE\\play.rpl");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size(), static_cast<std::size_t>(8 * kReplayTicks));

  writeGame(g, "#loadreplay:DataE\\play.rpl;\r\n");
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const std::vector<std::string> replayed = runAndTrace(g, "replayed");
    ASSERT_EQ(replayed.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "update " << i + 1;
  }
  // The run did something worth repeating: the player turned and fired its main shot (type 30).
  EXPECT_EQ(recorded[380 + kOffset].find("\"directionHold\":0,"), std::string::npos);
  EXPECT_NE(recorded[400 + kOffset].find("\"type\":30,"), std::string::npos);
}

TEST(StageReplay, AMissingReplayIsReportedAndPlaysNoInputUntilAKeyIsPressed) {
  testing::TempGameFolder g;
  writeGame(g, "#loadreplay:DataE\\missing.rpl;\r\n");
  std::vector<std::string> texts;
  const std::vector<std::string> idle = runAndTrace(g, "idle", "", &texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "DataE\\missing.rplを開けませんでした。"), texts.end());
  ASSERT_EQ(idle.size(), kRunTicks);
  // Zero records: the stage plays on (the manager's number stays that of the loading screen it opened).
  EXPECT_NE(idle.back().find("\"scene\":9999"), std::string::npos);
  EXPECT_NE(idle.back().find("\"cat\":\"SC\""), std::string::npos);

  // A key pressed during the play-back returns to the title in the update of the press.
  const int pressUpdate = 370 + kOffset;  // counted from 0; its trace line is the same index
  const std::vector<std::string> pressed = runAndTrace(g, "pressed", std::to_string(pressUpdate) + " press RIGHT\n");
  ASSERT_EQ(pressed.size(), kRunTicks);
  EXPECT_NE(pressed[pressUpdate - 1].find("\"scene\":9999"), std::string::npos);
  EXPECT_NE(pressed[pressUpdate].find("\"scene\":9000"), std::string::npos);
}

TEST(StageReplay, RecordWritesTheRunUpToEachStageAndPlayingItBackRepeatsTheRun) {
  testing::TempGameFolder g;
  writeGame(g, "");
  const fs::path dir = g.root().parent_path() / (g.root().filename().string() + "-record");
  std::string script;
  for (int t = 362; t < 540; t += 7) script += std::to_string(t + kOffset) + " press Z 3\n";
  script += std::to_string(380 + kOffset) + " press LEFT 25\n" + std::to_string(430 + kOffset) + " press C\n";
  const std::vector<std::string> recorded =
      runAndTrace(g, "live", script, nullptr, [&](RunOptions& o) { o.recordDir = dir; });
  const fs::path file = dir / "0001.rpl";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 8u * kRunTicks) << "every update of the run while the stage was running";
  EXPECT_FALSE(fs::exists(dir / "0002.rpl"));

  const std::vector<std::string> replayed =
      runAndTrace(g, "again", "", nullptr, [&](RunOptions& o) { o.inputFile = file; });
  ASSERT_EQ(replayed.size(), recorded.size());
  for (std::size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "update " << i + 1;
  EXPECT_EQ(recorded[390 + kOffset].find("\"directionHold\":0,"), std::string::npos);
  fs::remove_all(dir);
}

// A run killed in the middle of a long stage keeps what it recorded: the stage's file is written
// whole every StageRecorder::kFlushInterval updates while the stage runs, then again at its end.
TEST(StageReplay, RecordKeepsTheStageSoFarWhileItRuns) {
  testing::TempGameFolder g;
  writeGame(g, "");
  const fs::path dir = g.root().parent_path() / (g.root().filename().string() + "-flushed");
  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = kRunTicks + 200;
  o.recordDir = dir;
  std::vector<std::pair<std::uint64_t, std::uintmax_t>> seen;  // (updates, file size) while running
  HeadlessHooks hooks;
  hooks.onFrame = [&](const FrameView& f) {
    if (f.updates == 300 || f.updates == 650) {
      std::error_code ec;
      const std::uintmax_t size = fs::file_size(dir / "0001.rpl", ec);
      seen.emplace_back(f.updates, ec ? 0 : size);
    }
  };
  EXPECT_EQ(runHeadless(o, hooks), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, 0u) << "nothing written before the first interval";
  EXPECT_GE(seen[1].second, 8u * StageRecorder::kFlushInterval);
  EXPECT_LE(seen[1].second, 8u * 650);
  EXPECT_EQ(fs::file_size(dir / "0001.rpl"), 8u * (kRunTicks + 200));
  fs::remove_all(dir);
}

// With no room to write (a full disk), --record leaves no file at all rather than an empty one or
// a temporary, and the run says so with its exit status.
TEST(StageReplay, RecordThatCannotWriteLeavesNothing) {
  testing::TempGameFolder g;
  writeGame(g, "");
  const fs::path dir = g.root().parent_path() / (g.root().filename().string() + "-full");
  fs::create_directory(dir);
  RunOptions o;
  o.dataDir = g.root();
  o.headless = true;
  o.ticks = kRunTicks + 200;
  o.recordDir = dir;
  {
    testing::FileSizeCap full(100);
    EXPECT_EQ(runHeadless(o), 1);
  }
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pendulum
