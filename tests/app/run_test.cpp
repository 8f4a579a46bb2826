// The runners of src/frontend: what a run installs, reads and shows on each way out.
#include "frontend/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/dialog.h"
#include "platform/game_folder.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {
namespace fs = std::filesystem;

std::vector<char> fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process-wide services as they are with nothing installed.
struct Defaults {
  DialogSink* sink;
  audio::AudioOutput* output;
  GameFolder* folder;
  static Defaults now() { return {&dialogs(), &audio::audioOutput(), &gameFolder()}; }
  bool operator==(const Defaults&) const = default;
};

TEST(HeadlessRun, EveryWayOutPutsTheProcessWideServicesBackAndClosesItsFiles) {
  setDialogSink(nullptr);
  audio::setAudioOutput(nullptr);
  setGameFolder(nullptr);
  const Defaults defaults = Defaults::now();

  testing::TempGameFolder game;
  const fs::path out = game.root().parent_path() / (game.root().filename().string() + "-out");
  fs::create_directory(out);
  {
    std::ofstream(out / "bad-script.txt") << "0 down NO_SUCH_KEY\n";
  }
  const std::string noFolder = "/nonexistent-folder/x";

  struct Case {
    const char* name;
    std::function<void(RunOptions&)> set;
    int rc;
    bool wavComplete;  // the WAV file given exists afterwards with its header filled in
  };
  const Case cases[] = {
      {"input file missing", [&](RunOptions& o) { o.inputFile = noFolder; }, 1, false},
      {"input script wrong", [&](RunOptions& o) { o.inputFile = out / "bad-script.txt"; }, 1, false},
      {"WAV cannot be created", [&](RunOptions& o) { o.audioOut = noFolder; }, 1, false},
      {"trace cannot be created, WAV open",
       [&](RunOptions& o) {
         o.audioOut = (out / "a.wav").string();
         o.traceFile = noFolder;
       },
       1, true},
      {"screenshot cannot be written",
       [&](RunOptions& o) {
         o.audioOut = (out / "b.wav").string();
         o.screenshots = {{1, noFolder + ".png"}};
       },
       1, true},
      {"normal end", [&](RunOptions& o) { o.audioOut = (out / "c.wav").string(); }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions o;
    o.dataDir = game.root();
    o.headless = true;
    o.ticks = 2;
    c.set(o);
    EXPECT_EQ(runHeadless(o), c.rc);
    EXPECT_TRUE(Defaults::now() == defaults);
    if (c.wavComplete) {
      const std::vector<char> wav = fileBytes(*o.audioOut);
      ASSERT_GE(wav.size(), 44u);
      EXPECT_EQ(std::string(wav.data(), 4), "RIFF");
      // The RIFF size is filled in on closing: the file's size less 8.
      const auto riff = static_cast<std::uint32_t>(static_cast<unsigned char>(wav[4]) |
                                                   static_cast<unsigned char>(wav[5]) << 8 |
                                                   static_cast<unsigned char>(wav[6]) << 16 |
                                                   static_cast<unsigned char>(wav[7]) << 24);
      EXPECT_EQ(riff, wav.size() - 8);
    }
  }
  fs::remove_all(out);
}

}  // namespace
}  // namespace pendulum
