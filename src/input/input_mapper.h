#pragma once
// Bindings of physical keys and joystick inputs to the sixteen logical inputs, and the InputWord
// composed from them once per update.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/input/input_word.h"

namespace pendulum::input {

class JoyStickManager;
class KeyConfig;

inline constexpr int kLogicalInputs = 16;

struct InputBinding {
  static constexpr std::uint8_t kKeyboard = 0;
  std::uint8_t device = kKeyboard;  // 0 the keyboard, n >= 1 the n-th joystick of the manager
  std::uint8_t code = 0;            // DirectInput key code, or index into the joystick's state

  friend bool operator==(const InputBinding&, const InputBinding&) = default;
};

class InputMapper {
 public:
  explicit InputMapper(const JoyStickManager* manager = nullptr) : manager_(manager) {}

  void setManager(const JoyStickManager* manager) { manager_ = manager; }

  // Fills `word` from the manager's last polled states through the binding lists.
  void compose(InputWord& word);

  // Rebuilds all lists from the key configuration: cursor keys and the twelve keyboard codes, then,
  // when a joystick is attached, joystick 1's stick and its twelve codes. Returns 1 when no
  // joystick is attached, else 0.
  int bindFromConfiguration(const KeyConfig& config);
  // Rebuilds all lists from the fixed defaults, joystick 1 included whether attached or not.
  void bindDefaults();
  // Adds a binding to input 0-15; other inputs are refused (false).
  bool addBinding(int input, std::uint8_t device, std::uint8_t code);
  void clearBindings();

  const std::vector<InputBinding>& bindings(int input) const { return lists_.at(static_cast<std::size_t>(input)); }
  std::uint16_t previous() const { return previous_; }
  void setPrevious(std::uint16_t held) { previous_ = held; }

 private:
  bool isDown(const InputBinding& b) const;

  std::array<std::vector<InputBinding>, kLogicalInputs> lists_;
  std::uint16_t previous_ = 0;
  const JoyStickManager* manager_;
};

}  // namespace pendulum::input
