#pragma once
// The per-tick input word of sixteen logical inputs (bits 0-3 up, down, left, right; bits 4-15
// functions 1-12), and its 8-byte file record: held, changed, pressed, released, each a
// little-endian 16-bit word. Replay files are these records back to back without a header.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pendulum {

struct InputWord {
  std::uint16_t held = 0;      // inputs down now
  std::uint16_t changed = 0;   // held XOR the previous held
  std::uint16_t pressed = 0;   // went down this update
  std::uint16_t released = 0;  // went up this update

  friend bool operator==(const InputWord&, const InputWord&) = default;
};

inline constexpr std::size_t kInputWordRecordSize = 8;

// Whole records only; a trailing partial record is ignored.
std::vector<InputWord> decodeInputWords(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encodeInputWords(std::span<const InputWord> words);

}  // namespace pendulum
