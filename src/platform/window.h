#pragma once
// What a windowed run needs from the machine, whatever backend provides it (SDL, or a stand-in in
// tests): the game window, which takes the game thread's frames and dialogs and pumps the main
// thread's events; the keyboard and joysticks those events feed; and the sound output.
//
// The main thread owns the window and calls everything here except present() and show(), which
// the game thread may call too.
#include <functional>
#include <string>

#include "platform/dialog.h"
#include "platform/presenter.h"

namespace pendulum {

namespace device {
class InputDevices;
}
namespace audio {
class AudioOutput;
}

// How the 640 x 480 picture is scaled up to the window.
enum class ScaleFilter { Nearest, Linear };

struct WindowOptions {
  int scale = 0;  // 0: the largest integer factor that fits the desktop
  bool fullscreen = false;
  bool allowClose = false;
  ScaleFilter filter = ScaleFilter::Nearest;
};

class WindowSystem : public Presenter, public DialogSink {
 public:
  // Makes the display usable; false (with `error`) when there is none.
  virtual bool initVideo(std::string* error) = 0;
  // Creates the 640 x 480 window with the game's caption, still hidden; false (with `error`)
  // when it cannot be made.
  virtual bool createWindow(const WindowOptions& options, std::string* error) = 0;
  // Shows the window; from now on runLoop serves the frames and dialogs of the game thread.
  virtual void showWindow() = 0;
  // Pumps events and shows frames and dialogs until `finished` says the game thread is done.
  // `onClose` runs when the window's close button is used and closing is allowed.
  virtual void runLoop(const std::function<bool()>& finished, const std::function<void()>& onClose) = 0;
  // Destroys the window; nothing happens when there is none.
  virtual void closeWindow() = 0;

  // The keyboard and joysticks, kept up to date from the events runLoop pumps; nullptr when
  // the machine offers no input system. Lives as long as this object.
  virtual device::InputDevices* inputDevices() = 0;
  // The sound output; lives as long as this object.
  virtual audio::AudioOutput& audioOutput() = 0;
  // The debug overlay's key (F3) calls `toggle` on the main thread and no longer reaches the
  // game's keyboard. Backends without a keyboard ignore it.
  virtual void setDebugToggle(std::function<void()> toggle) { (void)toggle; }
};

}  // namespace pendulum
