#pragma once
// The game window on SDL2. The main thread owns the window: it pumps events, shows the frames
// the game thread hands over and shows the game thread's message boxes. The game thread never
// calls SDL video functions.
//
// The frontend also owns the SDL keyboard and joysticks (fed by the events it pumps) and the SDL
// audio device, so that nothing above the platform layer sees SDL.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sdl_audio.h"
#include "platform/window.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pendulum {

namespace device {
class SdlInput;
}

class SdlFrontend : public WindowSystem {
 public:
  SdlFrontend();
  // Closes the input devices, the audio device and the window, in that order.
  ~SdlFrontend() override;
  SdlFrontend(const SdlFrontend&) = delete;
  SdlFrontend& operator=(const SdlFrontend&) = delete;

  // Initialises SDL video; false (with `error`) when there is no display. SDL's stand-in
  // drivers that draw nowhere ("offscreen", "dummy") count as no display unless SDL_VIDEODRIVER
  // asks for them.
  bool initVideo(std::string* error) override;
  bool createWindow(const WindowOptions& options, std::string* error) override;
  void showWindow() override;
  void runLoop(const std::function<bool()>& finished, const std::function<void()>& onClose) override;
  void closeWindow() override;

  // Opens the keyboard and the attached joysticks on the first call (main thread); every event
  // runLoop pumps is then handed to them.
  device::InputDevices* inputDevices() override;
  // The SDL audio device; the sound table opens it once its definitions are read.
  audio::AudioOutput& audioOutput() override { return audio_; }
  void setDebugToggle(std::function<void()> toggle) override { debugToggle_ = std::move(toggle); }

  // Presenter: called by the game thread; returns when the main thread has taken the frame.
  void present(const FrameView& frame) override;
  // DialogSink: a modal message box, shown by the main thread.
  void show(const Dialog& dialog) override;

  // The screenshot key (F12, which the game never sees): the last frame handed over, written as a
  // PNG into the player's pictures folder. The file written, or nothing (with `error`).
  std::optional<std::filesystem::path> saveScreenshot(std::string* error);

 private:
  std::function<void()> debugToggle_;  // F3, when the debug overlay is on offer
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
  std::unique_ptr<device::SdlInput> input_;
  audio::SdlAudioOutput audio_;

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
};

}  // namespace pendulum
