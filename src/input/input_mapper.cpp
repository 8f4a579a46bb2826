/*
 * Turns the polled device states into one InputWord per update. The bind calls fill sixteen lists,
 * one per logical input; compose tests them through isDown against the manager's stored states and
 * keeps the held bits, from which the next word's edges are worked out.
 */
#include "input/input_mapper.h"

#include "input/joystick_manager.h"
#include "input/key_config.h"

namespace pendulum::input {

namespace {
// Cursor up, down, left, right.
constexpr std::uint8_t kCursorKeys[4] = {200, 208, 203, 205};
// Z X C V A S D F, left Ctrl, right Ctrl, Tab, Esc.
constexpr std::uint8_t kDefaultKeys[12] = {44, 45, 46, 47, 30, 31, 32, 33, 29, 157, 15, 1};
constexpr std::uint8_t kJoystick1 = 1;
}  // namespace

bool InputMapper::isDown(const InputBinding& b) const {
  if (!manager_) return false;
  if (b.device == InputBinding::kKeyboard) return manager_->keyState()[b.code] != 0;
  const JoystickDevice* j = manager_->joystick(b.device);
  // A code beyond the 36-byte state (possible from a user key file) names nothing.
  if (!j || b.code >= JoystickDevice::kStateSize) return false;
  return j->state[b.code] != 0;
}

void InputMapper::compose(InputWord& word) {
  std::uint16_t held = 0;
  for (int i = 0; i < kLogicalInputs; ++i) {
    for (const InputBinding& b : lists_[static_cast<std::size_t>(i)]) {
      if (isDown(b)) {
        held = static_cast<std::uint16_t>(held | (1u << i));
        // One binding that is down is enough, so passing from key to stick without a gap gives no
        // release.
        break;
      }
    }
  }
  word.held = held;
  // With previous_ 0b0011 and held 0b0110, changed is 0b0101, pressed 0b0100 and released 0b0001.
  word.changed = static_cast<std::uint16_t>(held ^ previous_);
  word.pressed = static_cast<std::uint16_t>(word.changed & held);
  word.released = static_cast<std::uint16_t>(word.changed & ~held);
  previous_ = held;
}

void InputMapper::clearBindings() {
  for (auto& list : lists_) list.clear();
}

bool InputMapper::addBinding(int input, std::uint8_t device, std::uint8_t code) {
  if (input < 0 || input >= kLogicalInputs) return false;
  lists_[static_cast<std::size_t>(input)].push_back({device, code});
  return true;
}

int InputMapper::bindFromConfiguration(const KeyConfig& config) {
  // previous_ is left alone, so rebinding makes no edge by itself while the same input stays held.
  clearBindings();
  for (int i = 0; i < 4; ++i) addBinding(i, InputBinding::kKeyboard, kCursorKeys[i]);
  for (std::size_t k = 0; k < 12; ++k) addBinding(static_cast<int>(4 + k), InputBinding::kKeyboard, config.keyboardCode(k));
  // The count is the process-wide one that start sets, not read from manager_; returning here
  // leaves the keyboard bindings complete.
  if (JoyStickManager::joystickCount() == 0) return 1;
  for (int i = 0; i < 4; ++i) addBinding(i, kJoystick1, static_cast<std::uint8_t>(i));
  for (std::size_t k = 0; k < 12; ++k) addBinding(static_cast<int>(4 + k), kJoystick1, config.joystickCode(k));
  return 0;
}

void InputMapper::bindDefaults() {
  clearBindings();
  for (int i = 0; i < 4; ++i) addBinding(i, InputBinding::kKeyboard, kCursorKeys[i]);
  for (int k = 0; k < 12; ++k) addBinding(4 + k, InputBinding::kKeyboard, kDefaultKeys[k]);
  // Codes equal input numbers here: 0-3 are the directions, and input 4 reads state[4], the first
  // button.
  for (int i = 0; i < kLogicalInputs; ++i) addBinding(i, kJoystick1, static_cast<std::uint8_t>(i));
}

}  // namespace pendulum::input
