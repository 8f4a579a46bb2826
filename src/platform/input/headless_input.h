#pragma once
// Input for runs without a display: a replay file played back word for word, or an input script
// of key and joystick changes by tick (the format is described under "Headless input" in the README).
// The runner tells the devices which update is next with setTick before each update.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/devices.h"
#include "platform/input/input_word.h"

namespace pendulum::device {

// One change of a script: a key or a joystick input going down or up at a tick.
struct ScriptEvent {
  enum class Target { Key, JoyUp, JoyDown, JoyLeft, JoyRight, JoyButton };
  std::uint64_t tick = 0;
  Target target = Target::Key;
  int joystick = 0;        // 1-based joystick number for the Joy targets
  std::uint8_t code = 0;   // DirectInput key code, or button index 0-31
  bool down = false;
};

struct InputScript {
  int joysticks = 0;                // virtual joysticks offered to the input manager
  std::vector<ScriptEvent> events;  // ordered by tick, file order within a tick
};

// Parses a script. On failure returns nullopt and sets `error` to "line N: what is wrong".
std::optional<InputScript> parseInputScript(std::string_view text, std::string& error);

class HeadlessInputDevices : public InputDevices {
 public:
  enum class FileKind { Auto, Replay, Script };

  // No input at all: no key is ever down and there is no joystick.
  HeadlessInputDevices();
  explicit HeadlessInputDevices(InputScript script);
  explicit HeadlessInputDevices(std::vector<InputWord> replay);
  ~HeadlessInputDevices() override;

  // Reads an input file's bytes. Auto: a file of printable ASCII text (with tabs and line breaks)
  // is a script, anything else a replay. On failure returns nullptr and sets `error`.
  static std::unique_ptr<HeadlessInputDevices> fromFile(std::span<const std::uint8_t> bytes,
                                                        FileKind kind, std::string& error);

  // The update about to run, counted from 0. Key and joystick states are those after every
  // script event up to and including this tick; replay record `tick` is the word of this update.
  void setTick(std::uint64_t tick);
  std::uint64_t tick() const;
  // The number of records when the input is a replay; nullopt for a script or no input.
  std::optional<std::uint64_t> replayLength() const;

  std::unique_ptr<KeyboardDevice> createKeyboard() override;
  std::vector<std::unique_ptr<JoystickDevice>> openJoysticks() override;
  std::optional<InputWord> recordedWord() override;

  struct Timeline;

 private:
  std::shared_ptr<Timeline> timeline_;
};

}  // namespace pendulum::device
