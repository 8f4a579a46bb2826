// The sample game (build/sample-game) played by the pendulum executable, headless.
//
// playthrough.txt is the input script that plays it from the title through the three stages (the
// second one lost once and continued), the boss, the fall, every event scene and the ending back
// to the title, whose last entry ends the game. replays/ holds the replay files `--record` wrote
// during that play-through, one per stage started, and for each the digest of its per-tick trace
// (one FNV-1a hash per 60 trace lines). tests/sample/record.sh makes all of them again.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kTestDir = SAMPLE_TEST_DIR;
constexpr std::uint64_t kDigestBlock = 60;  // trace lines per stored hash

struct GameRun {
  int status = -1;                  // exit status, -1 when the process did not exit normally
  std::vector<std::string> trace;   // one JSON line per update
  std::vector<std::string> stderrLines;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pendulum-sample-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> readLines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Runs pendulum headless on the sample game for at most `ticks` updates.
GameRun runGame(std::uint64_t ticks, const std::string& extraArgs) {
  TempDir tmp;
  const fs::path trace = tmp.path() / "trace.jsonl", err = tmp.path() / "stderr.txt";
  const std::string command = std::string("\"") + PENDULUM_EXE + "\" --headless --data \"" SAMPLE_GAME_DIR "\" --ticks " +
                              std::to_string(ticks) + " --trace \"" + trace.string() + "\" " + extraArgs + " 2>\"" +
                              err.string() + "\"";
  GameRun r;
  const int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.trace = readLines(trace);
  r.stderrLines = readLines(err);
  return r;
}

int sceneOf(const std::string& line) {
  const auto at = line.find("\"scene\":");
  return at == std::string::npos ? -2 : std::stoi(line.substr(at + 8));
}

// The scene numbers in the order they became current, each once per visit; the loading screen
// (9999), which only stands for the stage beneath it, is left out.
std::vector<int> sceneVisits(const std::vector<std::string>& trace) {
  std::vector<int> visits;
  int previous = -3;
  for (const std::string& line : trace) {
    const int s = sceneOf(line);
    if (s != previous && s != 9999) visits.push_back(s);
    previous = s;
  }
  return visits;
}

// Dialogs of a headless run are the lines "[caption] text" on standard error.
std::vector<std::string> dialogLines(const std::vector<std::string>& err) {
  std::vector<std::string> dialogs;
  for (const std::string& l : err)
    if (!l.empty() && l[0] == '[') dialogs.push_back(l);
  return dialogs;
}

std::uint64_t fnv1a(const std::string& s, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The line without its "stack" key (the live scene numbers), which the digests leave out: they
// pin the play, the player status and the objects.
std::string withoutStack(std::string line) {
  const auto at = line.rfind(",\"stack\":[");
  if (at != std::string::npos) line.erase(at, line.find(']', at) + 1 - at);
  return line;
}

std::vector<std::string> traceDigest(const std::vector<std::string>& trace) {
  std::vector<std::string> digest;
  for (std::size_t i = 0; i < trace.size(); i += kDigestBlock) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t j = i; j < trace.size() && j < i + kDigestBlock; ++j) h = fnv1a(withoutStack(trace[j]) + "\n", h);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    digest.emplace_back(text);
  }
  return digest;
}

TEST(SampleGame, PlaysFromTheTitleThroughEveryStageAndEventToTheEnding) {
  const GameRun r = runGame(60000, "--input \"" + (kTestDir / "playthrough.txt").string() + "\"");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dialogLines(r.stderrLines), std::vector<std::string>{});
  // Title; stage 1 with its events before and after; the intermission (scene-file scene) with its
  // event, which also briefs stage 2; stage 2 lost to the chaser, continued (straight back into
  // play, no briefing again) and cleared; stage 3; the boss briefing (scene-file scene 1002 with
  // event 1904); the boss stage; the fall; the closing event; the ending; the title, whose last
  // entry ends the game (-1) before --ticks runs out.
  EXPECT_EQ(sceneVisits(r.trace), (std::vector<int>{9000, 1101, 1901, 1902, 1001, 1991, 1102, 9002, 1102, 1103, 1002,
                                                    1904, 1201, 3201, 1992, 0, 9000, -1}));
  ASSERT_FALSE(r.trace.empty());
  EXPECT_LT(r.trace.size(), 60000u);
}

TEST(SampleGame, EveryStoredStageReplayGivesItsStoredTrace) {
  std::vector<fs::path> replays;
  for (const auto& e : fs::directory_iterator(kTestDir / "replays"))
    if (e.path().extension() == ".rpl") replays.push_back(e.path());
  std::sort(replays.begin(), replays.end());
  ASSERT_GE(replays.size(), 6u) << "one replay per stage of the play-through";
  for (const fs::path& replay : replays) {
    SCOPED_TRACE(replay.filename().string());
    const std::uint64_t ticks = fs::file_size(replay) / 8;
    const GameRun r = runGame(ticks, "--input \"" + replay.string() + "\"");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dialogLines(r.stderrLines), std::vector<std::string>{});
    fs::path digestFile = replay;
    digestFile.replace_extension(".digest");
    const std::vector<std::string> expected = readLines(digestFile), actual = traceDigest(r.trace);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i)
      if (actual[i] != expected[i]) {
        ADD_FAILURE() << "the trace differs from the stored one from update " << i * kDigestBlock << " to "
                      << (i + 1) * kDigestBlock - 1;
        break;
      }
  }
}

// Stage 1 cannot be cleared by holding fire with the craft facing down: the girder crates across
// the middle of the shaft only break under shots fired upwards, and the chaser, released eight
// seconds after the launch, wears the stuck craft down until the continue screen opens.
TEST(SampleGame, HoldingFireFacingDownDoesNotClearStage1) {
  const GameRun r = runGame(4000, "--input \"" + (kTestDir / "hold_fire_down.txt").string() + "\"");
  EXPECT_EQ(r.status, 0);
  const std::vector<int> visits = sceneVisits(r.trace);
  EXPECT_EQ(std::find(visits.begin(), visits.end(), 1902), visits.end()) << "the clear's event ran";
  EXPECT_NE(std::find(visits.begin(), visits.end(), 9002), visits.end()) << "no continue screen";
  // The craft climbed from the start but stopped short of the top (line 0 is at y 125).
  int best = 1 << 30;
  for (const std::string& l : r.trace) {
    const auto at = l.find("\"cat\":\"SC\"");
    if (at != std::string::npos) best = std::min(best, std::stoi(l.substr(l.find("\"y\":", at) + 4)));
  }
  EXPECT_LT(best, 4925);
  EXPECT_GT(best, 2000);
}

// Untouched, the title hands over to the demonstration when its tick counter reaches 1200; the
// demonstration is stage 1 played from DataE\Demo.rpl, so its craft climbs, and when the replay
// runs out the title comes back.
TEST(SampleGame, TheDemonstrationStartsAtTitleTick1200AndPlaysTheRecordedStage) {
  const GameRun r = runGame(3200, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dialogLines(r.stderrLines), std::vector<std::string>{});
  ASSERT_GT(r.trace.size(), 1300u);
  // The trace's first line is tick 1, the state after the first update, in which the title was
  // built; line i is tick i + 1. The title's counter reaches 1200 in its 1201st update, which
  // queues 9991: line 1200 is the first to show the demonstration.
  std::size_t firstDemo = 0;
  while (firstDemo < r.trace.size() && sceneOf(r.trace[firstDemo]) != 9991) ++firstDemo;
  EXPECT_EQ(firstDemo, 1200u);
  for (std::size_t u = 0; u < 1200; ++u) ASSERT_EQ(sceneOf(r.trace[u]), 9000) << u;
  // The craft's height when the demonstration launches it, and later: it climbs by firing.
  auto playerY = [&](std::size_t u) {
    const std::string& l = r.trace[u];
    const auto at = l.find("\"cat\":\"SC\"");
    if (at == std::string::npos) return -1;
    return std::stoi(l.substr(l.find("\"y\":", at) + 4));
  };
  int first = -1, last = -1;
  for (std::size_t u = firstDemo; u < r.trace.size(); ++u)
    if (playerY(u) >= 0) {
      if (first < 0) first = playerY(u);
      last = playerY(u);
    }
  ASSERT_GT(first, 0);
  EXPECT_LT(last, first - 1500) << "the recorded fire lifts the craft well up the shaft";
  EXPECT_EQ(sceneVisits(r.trace), (std::vector<int>{9000, 9991, 9000}));
}

}  // namespace
