#pragma once
// The game window on SDL2. The main thread owns the window: it pumps events, shows the frames
// the game thread hands over and shows the game thread's message boxes. The game thread never
// calls SDL video functions.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog.h"
#include "platform/presenter.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pendulum {

struct WindowOptions {
  int scale = 0;  // 0: the largest integer factor that fits the desktop
  bool fullscreen = false;
  bool allowClose = false;
};

class SdlFrontend : public Presenter, public DialogSink {
 public:
  SdlFrontend();
  ~SdlFrontend() override;

  // Initialises SDL video; false (with `error`) when there is no display.
  bool initVideo(std::string* error);
  // Creates the 640 x 480 window with the game's caption. Main thread.
  bool openWindow(const WindowOptions& options, std::string* error);
  // Pumps events and shows frames and dialogs until `finished` says the game thread is done.
  // `onClose` runs when the window's close button is used and closing is allowed.
  void runLoop(const std::function<bool()>& finished, const std::function<void()>& onClose);
  void closeWindow();

  // Events other parts of the platform layer want to see (keyboard, joysticks), main thread.
  void addEventListener(std::function<void(const SDL_Event&)> listener);

  // Presenter: called by the game thread; returns when the main thread has taken the frame.
  void present(const FrameView& frame) override;
  // DialogSink: a modal message box, shown by the main thread.
  void show(const Dialog& dialog) override;

 private:
  void showFrame();
  void toggleFullscreen();
  void handle(const SDL_Event& e, const std::function<void()>& onClose);
  void serveDialogs();
  void wake();

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool fullscreen_ = false;
  std::thread::id mainThread_;
  std::uint32_t wakeEvent_ = 0;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::uint32_t> staging_;
  int frameW_ = 0, frameH_ = 0;
  bool frameReady_ = false;
  bool looping_ = false;
  struct DialogRequest {
    Dialog dialog;
    bool done = false;
  };
  std::deque<DialogRequest*> dialogs_;
  std::vector<std::function<void(const SDL_Event&)>> listeners_;
};

}  // namespace pendulum
