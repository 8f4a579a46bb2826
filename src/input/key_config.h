#pragma once
// The player's key configuration: 24 bytes, the keyboard key codes (bytes 0-11, DirectInput key
// codes) and the joystick codes (bytes 12-23; code 4 + k is button k + 1) of logical inputs 4-15.
// Kept in "DataE\UserKey.dat": the two bytes "ka", then the 24 bytes.
#include <array>
#include <cstdint>
#include <string_view>

namespace pendulum::input {

inline constexpr std::string_view kUserKeyPath = "DataE\\UserKey.dat";

class KeyConfig {
 public:
  static constexpr std::size_t kSize = 24;
  static constexpr std::size_t kJoystickBase = 12;
  static constexpr std::size_t kFileSize = 26;

  KeyConfig() { setDefaults(); }

  // Z X C V A S D F, left Ctrl, right Ctrl, Tab, Esc; buttons 1-12.
  void setDefaults();

  // Fills the record from a user key file (a CP932 data path). 0 when it was read; 1 when the file
  // is missing (silently), shorter than its two type bytes or of another type (with a message; the
  // record is unchanged then). Bytes beyond a short file's end keep their values.
  int loadUserKeys(std::string_view path);
  // Writes the 26-byte file atomically; a file that cannot be created or overwritten (missing or
  // read-only folder, read-only file, a folder in its place) and a failed write are reported with
  // their messages, and the file that was there stays as it was. Returns 0.
  int saveUserKeys(std::string_view path) const;

  std::uint8_t keyboardCode(std::size_t k) const { return k < 12 ? bytes[k] : 0; }
  std::uint8_t joystickCode(std::size_t k) const { return k < 12 ? bytes[kJoystickBase + k] : 0; }

  std::array<std::uint8_t, kSize> bytes{};

  friend bool operator==(const KeyConfig&, const KeyConfig&) = default;
};


}  // namespace pendulum::input
