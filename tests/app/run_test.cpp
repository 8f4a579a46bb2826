// The runners of src/frontend: what a run installs, reads and shows on each way out.
#include "frontend/run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/headless_audio.h"
#include "platform/dialog.h"
#include "platform/game_folder.h"
#include "platform/input/headless_input.h"
#include "platform/log.h"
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
      {"input file is a folder", [&](RunOptions& o) { o.inputFile = out; }, 1, false},
      {"input file is endless", [&](RunOptions& o) { o.inputFile = "/dev/zero"; }, 1, false},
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

// A window system that does as it is told and records what the runner asks of it. Its loop plays
// the main thread: it lets a few frames through, then uses the close button.
class FakeWindow : public WindowSystem {
 public:
  bool videoWorks = true;
  bool windowWorks = true;
  bool inputWorks = true;

  std::vector<std::string> calls;  // main thread
  RecordingDialogSink dialogSink{false};
  std::atomic<int> frames{0};
  std::atomic<bool> shown{false};
  std::atomic<bool> frameBeforeShown{false};

  bool initVideo(std::string* error) override {
    calls.push_back("initVideo");
    if (!videoWorks) *error = "no video here";
    return videoWorks;
  }
  bool createWindow(const WindowOptions&, std::string* error) override {
    calls.push_back("createWindow");
    if (!windowWorks) *error = "no window here";
    return windowWorks;
  }
  void showWindow() override {
    calls.push_back("showWindow");
    shown = true;
  }
  void runLoop(const std::function<bool()>& finished, const std::function<void()>& onClose) override {
    calls.push_back("runLoop");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frames < 3 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    onClose();
    while (!finished() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void closeWindow() override { calls.push_back("closeWindow"); }
  device::InputDevices* inputDevices() override { return inputWorks ? &devices_ : nullptr; }
  audio::AudioOutput& audioOutput() override { return audio_; }
  void present(const FrameView&) override {
    if (!shown) frameBeforeShown = true;
    ++frames;
  }
  void show(const Dialog& dialog) override { dialogSink.show(dialog); }

 private:
  device::HeadlessInputDevices devices_;
  audio::HeadlessAudioOutput audio_;
};

class VerboseLog {
 public:
  VerboseLog() { log::setVerbose(true); }
  ~VerboseLog() { log::setVerbose(false); }
};

// The game folder holds one file and lacks the others: reading any table leaves a line in the
// verbose log and a missing one raises a message, and so do the title's files, the last being its
// sound list. A run that does not start leaves no trace of either.
TEST(WindowedRun, TheGameStartsOnlyOnceItsWindowExists) {
  struct Case {
    const char* name;
    bool videoWorks, windowWorks, inputWorks;
    int rc;
    std::vector<std::string> calls;
    bool started;             // the tables were read
    const char* stderrLine;   // a line the runner writes on standard error
    const char* lastDialog;   // the last message, when it started
  };
  const Case cases[] = {
      {"no display", false, true, true, 1, {"initVideo"}, false,
       "pendulum: no display (no video here); run without a window with --headless --ticks N\n", nullptr},
      {"the window cannot be created", true, false, true, 1, {"initVideo", "createWindow"}, false,
       "pendulum: cannot create the window: no window here\n", nullptr},
      {"the input manager cannot start", true, true, false, 1, {"initVideo", "createWindow", "closeWindow"}, true,
       "", "JoyStickManager failed on initialize"},
      {"runs until the close button", true, true, true, 0,
       {"initVideo", "createWindow", "showWindow", "runLoop", "closeWindow"}, true, "",
       "DataD\\Title_SoundLoad.txtを開けませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempGameFolder game;
    game.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:9000;\r\n");
    FakeWindow window;
    window.videoWorks = c.videoWorks;
    window.windowWorks = c.windowWorks;
    window.inputWorks = c.inputWorks;
    RunOptions o;
    o.dataDir = game.root();
    std::string err;
    int rc;
    {
      VerboseLog verbose;
      ::testing::internal::CaptureStderr();
      rc = runWindowed(o, window);
      err = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(window.calls, c.calls);
    EXPECT_NE(err.find(c.stderrLine), std::string::npos) << err;
    const std::vector<Dialog> shown = window.dialogSink.dialogs();
    EXPECT_TRUE(game.dialogs().empty());  // every message went to the window
    if (!c.started) {
      EXPECT_EQ(err.find("pendulum: read "), std::string::npos) << err;
      EXPECT_EQ(err.find("pendulum: cannot open "), std::string::npos) << err;
      EXPECT_TRUE(shown.empty()) << shown.front().text;
      EXPECT_EQ(window.frames.load(), 0);
      continue;
    }
    EXPECT_NE(err.find("sbwpassign.txt (26 bytes)"), std::string::npos) << err;
    EXPECT_NE(err.find("pendulum: cannot open Image\\DefineImage.txt"), std::string::npos) << err;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, "Image\\DefineImage.txtを開けませんでした。");
    EXPECT_EQ(shown.back().text, c.lastDialog);
    EXPECT_FALSE(window.frameBeforeShown.load());
    EXPECT_EQ(window.frames.load() >= 3, c.rc == 0);
  }
}

// The help text says what running without --data does, and chooseGameFolder does it.
TEST(Usage, SaysWhereARunWithoutDataGoes) {
  testing::TempGameFolder exe;  // no game in the executable's folder
  testing::TempGameFolder sample;
  const fs::path paths[] = {sample.root(), "/no/such/sample-game", ""};
  for (const fs::path& sampleDir : paths) {
    SCOPED_TRACE(sampleDir.string());
    const std::string text = usageText(sampleDir);
    EXPECT_EQ(text.rfind("usage: pendulum [options]\n", 0), 0u);
    const bool promisesSample = text.find("else the bundled sample game") != std::string::npos;
    const bool saysNotBuilt = text.find("sample game is not built yet") != std::string::npos;
    EXPECT_NE(promisesSample, saysNotBuilt);
    const fs::path chosen = chooseGameFolder(std::nullopt, exe.root(), sampleDir);
    EXPECT_EQ(promisesSample, chosen == sampleDir);
    EXPECT_EQ(saysNotBuilt, chosen == exe.root());
  }
  EXPECT_NE(usageText(sample.root()), usageText("/no/such/sample-game"));
}

}  // namespace
}  // namespace pendulum
