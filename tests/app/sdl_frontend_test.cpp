/*
 * Drives the SDL frontend through real SDL state: a window from the dummy driver, events queued by
 * hand and a virtual joystick. The window tests create and show a window, then call runLoop, whose
 * first callback says when to stop and whose second is told of a close request. Queued events take
 * effect while that loop runs, so the checks on them follow its return. Where a second thread
 * plays the game, the test's own thread stays in runLoop until the frames are presented and joins
 * only then.
 */
#include "platform/sdl/sdl_frontend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/input/devices.h"

namespace pendulum {
namespace {

// SDL's dummy video driver gives a real window object without a display.
class SdlFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when video starts, so it has to be set before initVideo.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    // A skip in SetUp also keeps the test body from running, so no test goes on without video.
    if (!frontend.initVideo(&error)) GTEST_SKIP() << "no SDL video: " << error;
  }
  // Runs the loop for a few rounds with a close request queued.
  bool closeCalledWith(bool allowClose) {
    WindowOptions o;
    o.scale = 1;
    o.allowClose = allowClose;
    std::string error;
    EXPECT_TRUE(frontend.createWindow(o, &error)) << error;
    frontend.showWindow();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&quit);
    int rounds = 0;
    bool closed = false;
    // The stop callback counts its own calls and turns true on the sixth, so the loop ends even
    // when the close request is ignored.
    frontend.runLoop([&] { return ++rounds > 5; }, [&] { closed = true; });
    // Closing here lets one test call the helper twice on the same frontend.
    frontend.closeWindow();
    return closed;
  }
  SdlFrontend frontend;
};

TEST_F(SdlFrontendTest, CloseRequestIsIgnoredUnlessAllowed) {
  EXPECT_FALSE(closeCalledWith(false));
  EXPECT_TRUE(closeCalledWith(true));
}

TEST_F(SdlFrontendTest, PresentFromAnotherThreadReturnsOnceTheFrameIsShown) {
  WindowOptions o;
  o.scale = 1;
  std::string error;
  ASSERT_TRUE(frontend.createWindow(o, &error)) << error;
  frontend.showWindow();
  // The frames only point at these pixels, so the buffer is declared before the thread and
  // outlives it.
  std::vector<std::uint32_t> pixels(640 * 480, 0xFF112233u);
  std::atomic<int> presented{0};
  // The thread starts after the last ASSERT: a failed ASSERT returns from the test, and destroying
  // a joinable std::thread ends the process.
  std::thread game([&] {
    for (int i = 0; i < 3; ++i) {
      frontend.present(FrameView{pixels.data(), 640, 480, static_cast<std::uint64_t>(i)});
      // Counted only after present has returned, so 3 means that three calls came back, not that
      // three were begun.
      ++presented;
    }
  });
  // This thread has to be in the loop while the other presents; joining first would leave present
  // waiting for it.
  frontend.runLoop([&] { return presented.load() == 3; }, [] {});
  game.join();
  EXPECT_EQ(presented.load(), 3);
  frontend.closeWindow();
  // With the window gone, present returns at once instead of waiting for a main thread.
  frontend.present(FrameView{pixels.data(), 640, 480, 4});
}

// A virtual joystick with two axes and four buttons, attached for as long as it lives.
class VirtualJoystick {
 public:
  VirtualJoystick() {
    // On failure the handle stays null and the index -1; the test checks the handle before using
    // the stick.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    joystickSubsystem_ = true;
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    if (index_ >= 0) handle_ = SDL_JoystickOpen(index_);
  }
  ~VirtualJoystick() {
    if (handle_) {
      // The instance id must be read while the handle is still open. Device indices can shift as
      // joysticks come and go, so the destructor finds the device again by this id instead of
      // trusting index_.
      const SDL_JoystickID id = SDL_JoystickInstanceID(handle_);
      SDL_JoystickClose(handle_);
      for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // SDL counts the starts of a subsystem, so this gives back only the one taken in the
    // constructor.
    if (joystickSubsystem_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  SDL_Joystick* handle() const { return handle_; }
  int index() const { return index_; }

 private:
  bool joystickSubsystem_ = false;
  int index_ = -1;
  SDL_Joystick* handle_ = nullptr;
};

TEST_F(SdlFrontendTest, InputDevicesFollowTheEventsTheLoopPumps) {
  VirtualJoystick stick;
  ASSERT_NE(stick.handle(), nullptr) << SDL_GetError();
  device::InputDevices* devices = frontend.inputDevices();
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(frontend.inputDevices(), devices);  // opened once, on the first call
  auto joysticks = devices->openJoysticks();
  // The virtual stick is expected last in the list: with one real joystick attached its index is 1
  // and the size 2, so back() is the virtual one.
  ASSERT_EQ(joysticks.size(), static_cast<std::size_t>(stick.index() + 1));
  device::JoystickDevice& pad = *joysticks.back();
  // Polls before each read, so an unchanged result means the device saw nothing new, not that the
  // state was stale.
  auto firstButton = [&pad] {
    device::JoystickState state;
    pad.poll();
    pad.readState(state);
    return state.buttons[0];
  };
  EXPECT_EQ(firstButton(), 0);

  WindowOptions o;
  o.scale = 1;
  std::string error;
  ASSERT_TRUE(frontend.createWindow(o, &error)) << error;
  frontend.showWindow();
  SDL_JoystickSetVirtualButton(stick.handle(), 0, SDL_PRESSED);
  SDL_JoystickUpdate();
  EXPECT_EQ(firstButton(), 0);  // SDL knows, the devices do not until an event goes through the loop
  SDL_Event press{};
  press.type = SDL_JOYBUTTONDOWN;
  SDL_PushEvent(&press);
  int rounds = 0;
  frontend.runLoop([&] { return ++rounds > 3; }, [] {});
  EXPECT_NE(firstButton(), 0);
  frontend.closeWindow();
}

// F12 writes the frame last handed over into the pictures folder, made when missing.
TEST_F(SdlFrontendTest, ScreenshotKeyWritesTheLastFrameAsAPngIntoThePicturesFolder) {
  // The process id keeps parallel runs apart. The folder is not created here, so the frontend has
  // to make it.
  const std::filesystem::path shots =
      std::filesystem::temp_directory_path() / ("pendulum-shots-" + std::to_string(::getpid())) / "Pictures";
  const char* old = std::getenv("XDG_PICTURES_DIR");
  // Copied because the pointer from getenv may no longer hold once setenv changes the variable;
  // later, old serves only as a was-it-set flag.
  const std::string saved = old ? old : "";
  setenv("XDG_PICTURES_DIR", shots.c_str(), 1);

  WindowOptions o;
  o.scale = 1;
  std::string error;
  ASSERT_TRUE(frontend.createWindow(o, &error)) << error;
  frontend.showWindow();
  EXPECT_FALSE(frontend.saveScreenshot(&error));  // nothing shown yet
  EXPECT_EQ(error, "no frame shown yet");
  std::vector<std::uint32_t> pixels(640 * 480, 0xFF112233u);
  std::atomic<bool> presented{false};
  std::thread game([&] {
    frontend.present(FrameView{pixels.data(), 640, 480, 1});
    presented = true;
  });
  frontend.runLoop([&] { return presented.load(); }, [] {});
  game.join();
  // Two presses in quick succession, each with a loop of its own that stops on the third call of
  // its callback.
  for (int i = 0; i < 2; ++i) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F12;
    key.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&key);
    int rounds = 0;
    frontend.runLoop([&] { return ++rounds > 2; }, [] {});
  }
  frontend.closeWindow();

  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(shots)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 2u);  // the second in the same second gets a name of its own
  for (const auto& f : files) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(f.filename().string().rfind("pendulum-", 0), 0u) << f;
    std::ifstream in(f, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width and height of 4 each.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    EXPECT_EQ(std::vector<unsigned char>(head.begin() + 1, head.begin() + 4), (std::vector<unsigned char>{'P', 'N', 'G'}));
    // PNG stores numbers with the high byte first: 640 arrives as 0, 0, 2, 128, and 2 << 8 | 128
    // is 640.
    EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 640);
    EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 480);
  }
  if (old) setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
  else unsetenv("XDG_PICTURES_DIR");
  std::filesystem::remove_all(shots.parent_path());
}

TEST_F(SdlFrontendTest, AudioPausesWhileTheWindowIsMinimised) {
  WindowOptions o;
  o.scale = 1;
  std::string error;
  ASSERT_TRUE(frontend.createWindow(o, &error)) << error;
  frontend.showWindow();
  // A cast to a reference throws if the output is of another type, so the test cannot go on with a
  // wrong object.
  auto& audio = dynamic_cast<audio::SdlAudioOutput&>(frontend.audioOutput());
  auto windowEvent = [&](SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
    int rounds = 0;
    frontend.runLoop([&] { return ++rounds > 2; }, [] {});
    return audio.paused();
  };
  EXPECT_FALSE(audio.paused());
  EXPECT_TRUE(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  // Losing the focus while minimised must not lift the pause.
  EXPECT_TRUE(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_FALSE(windowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_TRUE(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  // Maximising ends the pause just as restoring does; the window is minimised again first so that
  // there is a pause to end.
  EXPECT_FALSE(windowEvent(SDL_WINDOWEVENT_MAXIMIZED));
  frontend.closeWindow();
}

// Without any display SDL can only fall back to a driver that draws nowhere: the frontend then
// reports no display, unless SDL_VIDEODRIVER asked for such a driver.
TEST(SdlFrontendVideo, DriversThatDrawNowhereServeOnlyWhenAskedFor) {
  // With a display SDL could pick a working driver by itself, and the cases expecting failure
  // would not hold.
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::filesystem::exists("/dev/dri"))
    GTEST_SKIP() << "this machine may have a display";
  const char* before = std::getenv("SDL_VIDEODRIVER");
  // The optional keeps a variable that was not set apart from one set to an empty text, so the end
  // of the test can restore either.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;

  struct Case {
    const char* requested;  // SDL_VIDEODRIVER, nullptr: not set
    bool usable;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {"offscreen", true}, {"dummy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested ? c.requested : "(not set)");
    if (c.requested) setenv("SDL_VIDEODRIVER", c.requested, 1);
    else unsetenv("SDL_VIDEODRIVER");
    // A new frontend for each case, made after the variable is set and gone before the next case
    // changes it.
    SdlFrontend frontend;
    std::string error;
    EXPECT_EQ(frontend.initVideo(&error), c.usable) << error;
    if (!c.usable) {
      EXPECT_FALSE(error.empty());
      EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));  // nothing left initialised
    }
  }
  if (saved) setenv("SDL_VIDEODRIVER", saved->c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace pendulum
