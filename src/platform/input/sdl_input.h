#pragma once
// Keyboard and joysticks through SDL. SDL's keyboard and joystick states belong to the thread that
// pumps SDL's events (the main thread), while the game thread polls the devices once per tick, so
// the two meet in a locked snapshot: the main thread calls update() after each event pump, which
// copies the keyboard (as DirectInput key codes) and every joystick's axes and buttons into it, and
// the devices handed to the input manager read only that snapshot and never call SDL.
//
// The SDL front end (platform/sdl) owns one and hands it every event it pumps: every keyboard or
// joystick event then publishes the new state.
//
// Joysticks are opened when this object is built, in SDL's device order; later attachments are not
// noticed, and a joystick that is pulled out reads as centred with no button down.
#include <memory>
#include <vector>

#include "platform/input/devices.h"

struct _SDL_Joystick;
union SDL_Event;

namespace pendulum::device {

class SdlInput : public InputDevices {
 public:
  // Main thread. Initialises SDL's joystick subsystem (reading joysticks in the background too) and
  // opens every attached joystick; without it there are simply no joysticks.
  SdlInput();
  // Main thread. Closes the joysticks; devices still held elsewhere then read as idle.
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Main thread, after every pump of SDL's events: publishes the current keyboard and joystick
  // states to the devices.
  void update();
  // Main thread: update() when `event` concerns the keyboard, a joystick or the window's focus.
  void handleEvent(const SDL_Event& event);

  std::unique_ptr<KeyboardDevice> createKeyboard() override;
  std::vector<std::unique_ptr<JoystickDevice>> openJoysticks() override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::vector<_SDL_Joystick*> joysticks_;
  bool joystickSubsystem_ = false;
};

}  // namespace pendulum::device
