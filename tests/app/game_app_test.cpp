/*
 * Runs the game application on a virtual clock, calling the game thread's body directly on the
 * test's own thread while a presenter records the frames. A counting scene put in place of the
 * title or a stage shows which updates and draws took place. Each application is initialised
 * first, then given its factories, then signalled to start before the body runs. The later tests
 * cover the headless runner's output files and the choice of the game folder.
 */
#include "app/game_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "frontend/run.h"
#include "platform/headless_presenter.h"
#include "platform/input/headless_input.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

// Draws one pixel whose colour is the number of updates the scene has seen.
class CountingScene : public Scene {
 public:
  using Scene::Scene;
  std::function<void(CountingScene&)> onUpdate;
  void update() override {
    // Counted before the hook runs, so a hook sees 1 on the first update.
    ++tickCounter;
    if (onUpdate) onUpdate(*this);
  }
  // The added 1 tells a scene drawn before its first update (0xFF000001) from a cleared back
  // buffer (0).
  void draw() override { drawTarget->picture().at(0, 0) = 0xFF000000u | static_cast<std::uint32_t>(tickCounter + 1); }
};

// Keeps one entry per presented frame in both vectors, so equal indexes belong to the same frame.
class RecordingPresenter : public Presenter {
 public:
  std::vector<std::uint32_t> firstPixels;
  std::vector<std::uint64_t> updates;
  void present(const FrameView& f) override {
    firstPixels.push_back(f.pixels[0]);
    updates.push_back(f.updates);
  }
};

// The application is built from the clock, the presenter and the devices, so it is declared after
// them and destroyed before them.
struct AppHarness {
  testing::TempGameFolder folder;
  VirtualClock clock;
  RecordingPresenter presenter;
  device::HeadlessInputDevices devices;
  GameApp app{clock, presenter, &devices};
  std::function<void(CountingScene&)> onUpdate;

  AppHarness() {
    EXPECT_EQ(app.initialize(), 0);
    app.scenes().catalogue().registerFactory(SceneClass::Title, [this](const CatalogueEntry&, GameContext& game) {
      auto s = std::make_unique<CountingScene>(game);
      // Copied when the title is built, so a test can set the hook after making the harness, as
      // long as the game thread body has not started.
      s->onUpdate = onUpdate;
      return s;
    });
  }
};

TEST(GameApp, FramesDrawBeforeUpdatingAndTheFirstFrameIsBlack) {
  AppHarness h;
  h.app.setUpdateLimit(4);
  h.app.signalStart();
  EXPECT_EQ(h.app.gameThreadBody(), 0);
  // Frame 0: the title exists but is not initialised. Update 1 initialises it; from frame 2 on
  // it draws its update count + 1. The back buffer is cleared after every frame.
  EXPECT_EQ(h.presenter.updates, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  // The first update only initialises the scene, so after n updates the tick count is n - 1 and
  // the pixel shows n. Four updates give five frames because one is presented before the first
  // update.
  EXPECT_EQ(h.presenter.firstPixels,
            (std::vector<std::uint32_t>{0, 0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u}));
  EXPECT_TRUE(h.app.finished());
  EXPECT_EQ(h.app.scenes().liveCount(), 0u);  // every scene finished and destroyed at the end
}

TEST(GameApp, SceneNumberMinusOneEndsTheLoopBeforeTheNextDraw) {
  AppHarness h;
  h.onUpdate = [&](CountingScene& s) {
    if (s.tickCounter == 2) h.app.scenes().finish(&s);  // nothing queued: the game ends
  };
  h.app.signalStart();
  h.app.gameThreadBody();
  EXPECT_EQ(h.app.updates(), 3u);  // init + 2 updates
  // The scene finishes during update 3, while the last frame presented still reports 2: no frame
  // follows the update that ended the game.
  EXPECT_EQ(h.presenter.updates.back(), 2u);
  EXPECT_EQ(h.app.scenes().currentNumber(), kNoScene);
}

TEST(GameApp, StopRequestEndsTheRunCleanly) {
  AppHarness h;
  h.onUpdate = [&](CountingScene& s) {
    if (s.tickCounter == 5) h.app.requestStop();
  };
  h.app.signalStart();
  h.app.gameThreadBody();
  // One initialising update and five counted ones: the update that asks for the stop is completed
  // and counted, and none follows it.
  EXPECT_EQ(h.app.updates(), 6u);
  EXPECT_EQ(h.app.scenes().liveCount(), 0u);
}

TEST(GameAppStartUp, TablesLoadInOrderAndTheSubWeaponFileChoosesTheStartScene) {
  testing::TempGameFolder folder;
  folder.writeText("DataE\\sbwpassign.txt", "#rewritestartscene:1101;\r\n");
  VirtualClock clock;
  RecordingPresenter presenter;
  device::HeadlessInputDevices devices;
  GameApp app(clock, presenter, &devices);
  ASSERT_EQ(app.initialize(), 0);
  std::vector<std::string> texts;
  for (const auto& d : folder.dialogs()) texts.push_back(d.text);
  // Missing files are reported in start-up order and do not stop the start.
  const std::vector<std::string> expected{
      "Image\\DefineImage.txtを開けませんでした。", "Sound\\DefineSound.txtを開けませんでした。",
      "Sprite\\DefineSprite.txtを開けませんでした。", "Motion\\DefineMotion.txtを開けませんでした。"};
  // Must be fatal, because the next line reads four elements. Further messages may follow them and
  // are not compared.
  ASSERT_GE(texts.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4), expected);
  EXPECT_EQ(app.startScene(), 1101);

  // Stays 0 unless the stage factory runs, so the final check proves both that scene 1101 is built
  // as a stage and that its number arrives in the catalogue entry.
  std::int32_t built = 0;
  app.scenes().catalogue().registerFactory(SceneClass::Stage, [&](const CatalogueEntry& e, GameContext& game) {
    built = e.number;
    return std::make_unique<CountingScene>(game);
  });
  app.setUpdateLimit(1);
  app.signalStart();
  app.gameThreadBody();
  EXPECT_EQ(built, 1101);
}

TEST(GameAppStartUp, StartSceneMinusOneEndsTheGameQuietly) {
  // The hexadecimal spelling has the same 32 bits as -1 and must end the game in the same way.
  for (const char* number : {"-1", "FFFFFFFFh"}) {
    SCOPED_TRACE(number);
    testing::TempGameFolder folder;
    folder.writeText("DataE\\sbwpassign.txt", std::string("#rewritestartscene:") + number + ";\r\n");
    VirtualClock clock;
    RecordingPresenter presenter;
    device::HeadlessInputDevices devices;
    GameApp app(clock, presenter, &devices);
    ASSERT_EQ(app.initialize(), 0);
    int titles = 0;
    app.scenes().catalogue().registerFactory(SceneClass::Title, [&](const CatalogueEntry&, GameContext& game) {
      ++titles;
      return std::make_unique<CountingScene>(game);
    });
    // Initialising has already reported the missing files. Clearing them here leaves only what the
    // run itself raises.
    folder.sink().clear();
    // Bounds the run should the start scene be accepted after all, so that the checks below fail
    // instead of the test hanging.
    app.setUpdateLimit(10);
    app.signalStart();
    EXPECT_EQ(app.gameThreadBody(), 0);
    EXPECT_EQ(app.updates(), 0u);
    EXPECT_EQ(titles, 0);
    EXPECT_TRUE(folder.dialogs().empty());
    EXPECT_TRUE(presenter.updates.empty());
  }
}

TEST(GameAppStartUp, MissingSubWeaponFileStartsAtTheTitle) {
  testing::TempGameFolder folder;
  VirtualClock clock;
  RecordingPresenter presenter;
  device::HeadlessInputDevices devices;
  GameApp app(clock, presenter, &devices);
  ASSERT_EQ(app.initialize(), 0);
  EXPECT_EQ(app.startScene(), 9000);
}

// Reads the size from a PNG's fixed opening: 8 signature bytes, the length and type of the IHDR
// chunk, then width at byte 16 and height at byte 20, both big-endian. The bytes 00 00 02 80 give
// 640. A missing or short file, or one without the letters PNG, gives {0, 0}.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char b[24] = {};
  in.read(reinterpret_cast<char*>(b), 24);
  if (!in || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {0, 0};
  auto be = [&](int o) { return (b[o] << 24u) | (b[o + 1] << 16u) | (b[o + 2] << 8u) | b[o + 3]; };
  return {be(16), be(20)};
}

TEST(HeadlessRun, WritesRequestedScreenshotsAndExitsZero) {
  testing::TempGameFolder folder;  // an empty game: the title cannot be built, the run idles
  RunOptions o;
  o.dataDir = folder.root();
  o.headless = true;
  o.ticks = 120;
  // Lies beside the game folder, not in it, so the test removes it itself. The folder's own name
  // is part of the file name.
  const auto shot = folder.root().parent_path() / ("shot-" + folder.root().filename().string() + ".png");
  o.screenshots.emplace_back(60, shot.string());
  EXPECT_EQ(runHeadless(o), 0);
  EXPECT_EQ(pngSize(shot), (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
  std::filesystem::remove(shot);

  o.screenshots = {{10, "/nonexistent-folder/x.png"}};
  EXPECT_EQ(runHeadless(o), 1);  // a screenshot that cannot be written is an error
}

TEST(HeadlessRun, TraceWritesOneJsonLinePerUpdate) {
  testing::TempGameFolder folder;
  RunOptions o;
  o.dataDir = folder.root();
  o.headless = true;
  o.ticks = 3;
  const auto trace = folder.root().parent_path() / ("trace-" + folder.root().filename().string() + ".jsonl");
  o.traceFile = trace.string();
  ASSERT_EQ(runHeadless(o), 0);
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(trace);
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // Ticks count from 1: the first line carries tick 1.
    EXPECT_EQ(lines[i].rfind("{\"tick\":" + std::to_string(i + 1) + ",\"scene\":9000,\"player\":{", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find("\"objects\":[],\"stack\":[9000]}"), std::string::npos) << lines[i];
  }
}

TEST(GameFolderChoice, GivenThenExecutableFolderThenSample) {
  testing::TempGameFolder exe;
  testing::TempGameFolder sample;
  const std::filesystem::path given = "/somewhere";
  // A given folder wins without being checked: this path need not exist.
  EXPECT_EQ(chooseGameFolder(given, exe.root(), sample.root()), given);
  EXPECT_EQ(chooseGameFolder(std::nullopt, exe.root(), sample.root()), sample.root());
  // This one subfolder, in lower case, is enough for the executable's folder to count as a game
  // and go ahead of the sample.
  exe.makeDir("image");
  EXPECT_EQ(chooseGameFolder(std::nullopt, exe.root(), sample.root()), exe.root());
  // With no game in either place, the executable's folder is the last resort.
  EXPECT_EQ(chooseGameFolder(std::nullopt, sample.root(), "/no/such/sample"), sample.root());
}

// The sample game beside the executable (the build tree), else in the installed share folder.
TEST(GameFolderChoice, SampleGameInTheBuildTreeThenInTheInstallPrefix) {
  testing::TempGameFolder prefix;
  prefix.makeDir("bin");
  const std::filesystem::path bin = prefix.root() / "bin";
  // An empty path means that neither place holds a sample game.
  EXPECT_EQ(findSampleGame(bin), std::filesystem::path());
  prefix.makeDir("share/pendulum/sample-game/DataA");
  const auto installed = prefix.root() / "share" / "pendulum" / "sample-game";
  EXPECT_EQ(findSampleGame(bin), installed);
  EXPECT_EQ(chooseGameFolder(std::nullopt, bin, findSampleGame(bin)), installed);
  // The installed copy is still there, so this shows that the folder beside the executable comes
  // first, and that it may be empty.
  prefix.makeDir("bin/sample-game");
  EXPECT_EQ(findSampleGame(bin), bin / "sample-game");
}

}  // namespace
}  // namespace pendulum
