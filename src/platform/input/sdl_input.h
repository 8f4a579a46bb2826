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
// F12 is the window's screenshot key: the game never sees it down, whatever the key assignment.
//
// Joysticks are opened when this object is built, in SDL's device order, and keep their numbers for
// the whole run. A pad with a known layout (SDL's built-in mappings, SDL_GAMECONTROLLERCONFIG, and
// $XDG_CONFIG_HOME/pendulum/gamecontrollerdb.txt when the player has one) is read through SDL's
// game-controller layer and laid out as pad_mapping.h says; any other joystick is read as it is
// (axes 0 and 1, buttons in SDL's order).
//
// Hot-plug: a joystick that is pulled out reads as centred with no button down, and its number
// stays free. A pad plugged in while the game runs takes the free number the game counts first
// (joystick 1 before joystick 2), so a pad pulled out and plugged in again, or replaced by
// another, drives the same joystick as before. The game's number of joysticks is fixed at start:
// a pad plugged in when no number is free, or into a game that started without joysticks, is not
// used until the game is started again.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/input/devices.h"

struct _SDL_Joystick;
struct _SDL_GameController;
union SDL_Event;

namespace pendulum::device {

class SdlInput : public InputDevices {
 public:
  // Main thread. Initialises SDL's game-controller and joystick subsystems (reading joysticks in the
  // background too), adds the player's pad mappings and opens every attached joystick; without
  // the subsystems there are simply no joysticks.
  SdlInput();
  // Main thread. Closes the joysticks; devices still held elsewhere then read as idle.
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Main thread, after every pump of SDL's events: publishes the current keyboard and joystick
  // states to the devices.
  void update();
  // Main thread: update() when `event` concerns the keyboard, a joystick or the window's focus;
  // a joystick plugged in or pulled out takes or frees its number first.
  void handleEvent(const SDL_Event& event);

  std::unique_ptr<KeyboardDevice> createKeyboard() override;
  std::vector<std::unique_ptr<JoystickDevice>> openJoysticks() override;

  struct Shared;

 private:
  // One per game joystick, in SDL's device order at start (the last is joystick 1). A free slot
  // has no joystick.
  struct Slot {
    _SDL_Joystick* joystick = nullptr;
    _SDL_GameController* pad = nullptr;  // set when read through the game-controller layer
    std::int32_t id = -1;                // SDL's instance id
  };
  bool open(int deviceIndex, Slot& slot);
  void close(Slot& slot);
  void attach(int deviceIndex);
  void detach(std::int32_t instanceId);

  std::shared_ptr<Shared> shared_;
  std::vector<Slot> slots_;
  bool subsystem_ = false;
};

}  // namespace pendulum::device
