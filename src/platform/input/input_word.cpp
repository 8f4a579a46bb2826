/*
 * Packs input words into file bytes and back one byte at a time with shifts, so the result doesn't
 * depend on the machine's byte order, and decoding what was encoded gives back equal words.
 */
#include "platform/input/input_word.h"

namespace pendulum {
namespace {
std::uint16_t readLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void writeLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
}  // namespace

std::vector<InputWord> decodeInputWords(std::span<const std::uint8_t> bytes) {
  std::vector<InputWord> words;
  words.reserve(bytes.size() / kInputWordRecordSize);
  // The test is on the record's end: with 20 bytes, records start at 0 and 8, and 16 + 8 > 20 ends
  // the loop.
  for (std::size_t at = 0; at + kInputWordRecordSize <= bytes.size(); at += kInputWordRecordSize) {
    const std::uint8_t* p = bytes.data() + at;
    words.push_back({readLe16(p), readLe16(p + 2), readLe16(p + 4), readLe16(p + 6)});
  }
  return words;
}

std::vector<std::uint8_t> encodeInputWords(std::span<const InputWord> words) {
  std::vector<std::uint8_t> out;
  out.reserve(words.size() * kInputWordRecordSize);
  for (const InputWord& w : words) {
    writeLe16(out, w.held);
    writeLe16(out, w.changed);
    writeLe16(out, w.pressed);
    writeLe16(out, w.released);
  }
  return out;
}

}  // namespace pendulum
