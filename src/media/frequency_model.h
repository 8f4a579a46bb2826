#pragma once
// Adaptive frequency models and the range coder of the architecture -16 pictures. A model lists
// 257 (count, value) entries with counts descending; RangeDecoder and RangeEncoder share the model
// update, so an encoded stream decodes to the same values.
#include <array>
#include <cstdint>

#include "media/bit_stream.h"

namespace pendulum::media {

class FrequencyModel {
 public:
  static constexpr int kEntries = 257;
  static constexpr std::uint32_t kHalvingTotal = 0x2000;

  FrequencyModel() { reset(); }

  // Fresh model: entry i holds value i (entry 256 holds -1), every count 1.
  void reset();

  std::uint32_t total() const { return total_; }
  std::uint16_t count(int i) const { return count_[static_cast<std::size_t>(i)]; }
  std::int16_t value(int i) const { return value_[static_cast<std::size_t>(i)]; }
  // Entry index of a value (-1 to 255).
  int indexOf(int value) const { return index_[static_cast<std::size_t>(value + 1)]; }

  // Counts the entry once more, moving it ahead of the entries now counted less, and halves all
  // counts when the total reaches kHalvingTotal.
  void update(int i);

 private:
  std::array<std::uint16_t, kEntries> count_;
  std::array<std::int16_t, kEntries> value_;
  std::array<std::uint16_t, kEntries> index_;  // by value + 1
  std::uint32_t total_ = 0;
};

class RangeDecoder {
 public:
  // Takes the first 32 bits of the code; the range starts at 0xFFFF.
  void start(BitReader& in);

  // Decodes a value with `model` and updates the model. False when the code points past the last
  // entry or the range collapses (damaged data).
  bool decode(FrequencyModel& model, int& value);

 private:
  BitReader* in_ = nullptr;
  std::uint32_t code_ = 0;
  std::uint32_t range_ = 0xFFFF;
};

class RangeEncoder {
 public:
  // Starts the range-coded part at the writer's current position.
  void start(BitWriter& out);
  // Encodes `value` (-1 to 255) with `model` and updates the model.
  void encode(FrequencyModel& model, int value);
  // Writes the final 32 code bits: exactly what the decoder has read by its last symbol.
  void finish();

 private:
  BitWriter* out_ = nullptr;
  std::uint64_t floor_ = 0;  // first bit of the range-coded part
  std::uint64_t low_ = 0;    // the 32 most recent bits of the interval's low end
  std::uint32_t range_ = 0xFFFF;
};

}  // namespace pendulum::media
