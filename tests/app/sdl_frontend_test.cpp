#include "platform/sdl/sdl_frontend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace pendulum {
namespace {

// SDL's dummy video driver gives a real window object without a display.
class SdlFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    if (!frontend.initVideo(&error)) GTEST_SKIP() << "no SDL video: " << error;
  }
  // Runs the loop for a few rounds with a close request queued.
  bool closeCalledWith(bool allowClose) {
    WindowOptions o;
    o.scale = 1;
    o.allowClose = allowClose;
    std::string error;
    EXPECT_TRUE(frontend.openWindow(o, &error)) << error;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    int rounds = 0;
    bool closed = false;
    frontend.runLoop([&] { return ++rounds > 5; }, [&] { closed = true; });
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
  ASSERT_TRUE(frontend.openWindow(o, &error)) << error;
  std::vector<std::uint32_t> pixels(640 * 480, 0xFF112233u);
  std::atomic<int> presented{0};
  std::thread game([&] {
    for (int i = 0; i < 3; ++i) {
      frontend.present(FrameView{pixels.data(), 640, 480, static_cast<std::uint64_t>(i)});
      ++presented;
    }
  });
  frontend.runLoop([&] { return presented.load() == 3; }, [] {});
  game.join();
  EXPECT_EQ(presented.load(), 3);
  frontend.closeWindow();
  // With the window gone, present returns at once instead of waiting for a main thread.
  frontend.present(FrameView{pixels.data(), 640, 480, 4});
}

}  // namespace
}  // namespace pendulum
