// The fixture game played headless from the title through a stage, its pause screen and back to
// the title, whose last entry ends the game: the run stops by itself with exit status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/run.h"
#include "media/mio_encoder.h"
#include "menu/menu_rig.h"
#include "menu/title_scene.h"

namespace pendulum {
namespace {

namespace fs = std::filesystem;

// Update by update (u = the run's update number):
//   u 0 the title initialises; Z released in u 41 chooses entry 0; at leave tick 99 (u 140) the
//   stage 1101 is built; it initialises in u 141 and opens the loading screen, which initialises in
//   u 142 and finishes in u 143; stage tick t runs in u 144 + t.
//   ESCAPE pressed at stage tick 100 (u 244) opens the pause screen, which initialises in u 245;
//   its update k runs in u 245 + k, with input from k = 22. LEFT, then Z released in u 291: quit;
//   the title is built at leave tick 55 (u 346) and initialises in u 347; its update k runs in
//   u 347 + k, with input from k = 32. UP selects entry 4, Z released in u 411 leaves; at leave
//   tick 100 (u 511) the game ends.
constexpr const char* kScript =
    "40 press Z\n"
    "244 down ESCAPE\n"
    "250 up ESCAPE\n"
    "280 press LEFT\n"
    "290 press Z\n"
    "400 press UP\n"
    "410 press Z\n";
constexpr std::uint64_t kLastUpdate = 511;

struct Files {
  testing::TempGameFolder game;
  fs::path script, trace;
  Files() {
    testing::writeMenuGame(game);
    const std::string base = game.root().string();
    script = base + "-menu-run.txt";
    trace = base + "-menu-run.jsonl";
    std::ofstream(script) << kScript;
  }
  ~Files() {
    std::error_code ec;
    fs::remove(script, ec);
    fs::remove(trace, ec);
  }
};

// The scene number of each trace line, runs of one number shown once, with the first and last
// update of each run.
struct SceneRun {
  int scene;
  std::uint64_t first, last;
  friend bool operator==(const SceneRun&, const SceneRun&) = default;
};
std::ostream& operator<<(std::ostream& os, const SceneRun& r) {
  return os << r.scene << "@" << r.first << "-" << r.last;
}

std::vector<std::string> traceLines(const fs::path& trace) {
  std::vector<std::string> out;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<SceneRun> sceneRuns(const fs::path& trace) {
  std::vector<SceneRun> out;
  std::ifstream in(trace);
  std::uint64_t tick = 0;
  for (std::string line; std::getline(in, line); ++tick) {
    const auto at = line.find("\"scene\":");
    if (at == std::string::npos) {
      ADD_FAILURE() << line;
      break;
    }
    const int scene = std::stoi(line.substr(at + 8));
    if (!out.empty() && out.back().scene == scene) out.back().last = tick;
    else out.push_back({scene, tick, tick});
  }
  return out;
}

TEST(MenuRun, TitleStagePauseQuitTitleLastEntryEndsTheRun) {
  Files f;
  RunOptions o;
  o.dataDir = f.game.root();
  o.headless = true;
  o.ticks = 5000;  // far more than the run needs: it ends by itself
  o.inputFile = f.script;
  o.traceFile = f.trace.string();
  EXPECT_EQ(runHeadless(o), 0);
  const std::vector<SceneRun> runs = sceneRuns(f.trace);
  EXPECT_EQ(runs, (std::vector<SceneRun>{{9000, 0, 139},
                                         {1101, 140, 140},
                                         {9999, 141, 243},  // a finished overlay leaves its number
                                         {9003, 244, 345},
                                         {9000, 346, kLastUpdate - 1},
                                         {-1, kLastUpdate, kLastUpdate}}));
  // The stage ran beneath those numbers: its player is in the trace from the stage's first tick
  // (u 144) until the pause screen opened, and gone once the title is back.
  const std::vector<std::string> lines = traceLines(f.trace);
  ASSERT_EQ(lines.size(), kLastUpdate + 1);
  for (std::uint64_t u : {144u, 200u, 243u}) EXPECT_NE(lines[u].find("\"cat\":\"SC\""), std::string::npos) << u;
  for (std::uint64_t u : {139u, 400u, 510u}) EXPECT_EQ(lines[u].find("\"cat\":\"SC\""), std::string::npos) << u;
}

TEST(MenuRun, ThePendulumProcessExitsWithStatusZero) {
  Files f;
  const std::string command = std::string("\"") + PENDULUM_EXE + "\" --headless --ticks 5000 --data \"" +
                              f.game.root().string() + "\" --input \"" + f.script.string() + "\" --trace \"" +
                              f.trace.string() + "\" 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<SceneRun> runs = sceneRuns(f.trace);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back(), (SceneRun{-1, kLastUpdate, kLastUpdate})) << "ended by the title, not by --ticks";
}

// The title's music in the mix of a headless run: a steady tone while the title waits, softer and
// softer once the last entry is chosen, silent before the game ends.
TEST(MenuRun, TheMixHoldsTheTitleMusicAndItsFade) {
  Files f;
  // A looping square wave as the title's music.
  std::vector<std::int16_t> tone(44100);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 50) % 2 == 0 ? 8000 : -8000;
  media::Pcm pcm;
  pcm.channels = 1;
  pcm.bitsPerSample = 16;
  pcm.sampleRate = 44100;
  for (std::int16_t v : tone) {
    pcm.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF));
    pcm.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  media::MioEncodeOptions looping;
  looping.rewindPoint = 0;
  std::string define = "#setsoundmax:" + std::to_string(TitleScene::kMusic + 1) + ";\r\n";
  for (int n = 0; n <= TitleScene::kMusic; ++n) define += "#setsound:Sound\\Music.mio;\r\n";
  f.game.writeText("Sound\\DefineSound.txt", define);
  f.game.writeBytes("Sound\\Music.mio", media::encodeMio(pcm, looping));
  f.game.writeText("DataD\\Title_SoundLoad.txt", "#loadsound:" + std::to_string(TitleScene::kMusic) + ";\r\n");
  // UP selects the last entry, Z let go in update 51 leaves; the game ends 100 updates later.
  std::ofstream(f.script) << "40 press UP\n50 press Z\n";
  const fs::path wav = f.game.root().string() + "-menu-run.wav";

  RunOptions o;
  o.dataDir = f.game.root();
  o.headless = true;
  o.ticks = 1000;
  o.inputFile = f.script;
  o.audioOut = wav.string();
  ASSERT_EQ(runHeadless(o), 0);

  std::ifstream in(wav, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(wav);
  ASSERT_GT(bytes.size(), 44u);
  const std::string_view all(bytes.data(), bytes.size());
  const std::size_t data = all.find("data");
  ASSERT_NE(data, std::string_view::npos);
  const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data() + data + 8);
  const std::size_t frames = (bytes.size() - data - 8) / 4;  // 16-bit stereo
  // Mean loudness of the left channel over updates [from, to) (705.6 frames an update).
  auto loudness = [&](int from, int to) {
    const std::size_t a = static_cast<std::size_t>(from * 705.6), b = std::min(frames, static_cast<std::size_t>(to * 705.6));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += std::abs(samples[2 * i]);
    return b > a ? sum / static_cast<double>(b - a) : 0.0;
  };
  const double waiting = loudness(10, 40), fading = loudness(70, 80), late = loudness(110, 150);
  EXPECT_GT(waiting, 6000.0) << "the music plays while the title waits";
  EXPECT_LT(fading, 0.85 * waiting) << "it is quieter during the fade";
  EXPECT_GT(fading, 0.2 * waiting);
  EXPECT_LT(late, 0.02 * waiting) << "and silent before the game ends";
  EXPECT_LT(frames, static_cast<std::size_t>(200 * 705.6)) << "the game ended by itself";
}

}  // namespace
}  // namespace pendulum
