/*
 * Range coding over an adaptive table of 257 values, kept sorted so that frequent values are found
 * early in the linear search. Decoder and encoder narrow the same interval by a value's share of
 * the total, shift the range back to 16 significant bits and then update the model. Both sides
 * need start() first and the same models in the same order, or they drift apart.
 */
#include "media/frequency_model.h"

#include <bit>

namespace pendulum::media {

void FrequencyModel::reset() {
  for (int i = 0; i < kEntries; ++i) {
    count_[static_cast<std::size_t>(i)] = 1;
    value_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i == 256 ? -1 : i);
  }
  for (int v = -1; v < 256; ++v) index_[static_cast<std::size_t>(v + 1)] = static_cast<std::uint16_t>(v < 0 ? 256 : v);
  total_ = kEntries;
}

void FrequencyModel::update(int i) {
  const std::uint16_t c = ++count_[static_cast<std::size_t>(i)];
  int j = i;
  while (j > 0 && count_[static_cast<std::size_t>(j - 1)] < c) --j;
  // Slides the entries between j and i down one place, so counts stay in descending order and
  // index_ keeps pointing at each value's entry.
  if (j != i) {
    const std::int16_t v = value_[static_cast<std::size_t>(i)];
    for (int k = i; k > j; --k) {
      count_[static_cast<std::size_t>(k)] = count_[static_cast<std::size_t>(k - 1)];
      value_[static_cast<std::size_t>(k)] = value_[static_cast<std::size_t>(k - 1)];
      index_[static_cast<std::size_t>(value_[static_cast<std::size_t>(k)] + 1)] = static_cast<std::uint16_t>(k);
    }
    count_[static_cast<std::size_t>(j)] = c;
    value_[static_cast<std::size_t>(j)] = v;
    index_[static_cast<std::size_t>(v + 1)] = static_cast<std::uint16_t>(j);
  }
  if (++total_ >= kHalvingTotal) {
    total_ = 0;
    for (auto& n : count_) {
      // Rounding up keeps a count of 1 at 1, so no value loses its share of the range; total_ is
      // summed afresh because the rounding adds up.
      n = static_cast<std::uint16_t>((n + 1) / 2);
      total_ += n;
    }
  }
}

void RangeDecoder::start(BitReader& in) {
  in_ = &in;
  code_ = in.bits(32);
  range_ = 0xFFFF;
}

bool RangeDecoder::decode(FrequencyModel& model, int& value) {
  const std::uint32_t total = model.total();
  std::uint32_t t = (code_ * total) / range_;  // the product wraps at 2^32 like the format's
  std::uint32_t low = 0;
  int i = 0;
  for (;;) {
    const std::uint32_t c = model.count(i);
    if (t < c) break;
    t -= c;
    low += c;
    if (++i == FrequencyModel::kEntries) return false;
  }
  const std::uint32_t scaledLow = range_ * low;
  // Rounded up exactly as in encode(), or code_ and low_ would part.
  code_ -= scaledLow / total + (scaledLow % total != 0 ? 1u : 0u);
  std::uint32_t r = range_ * model.count(i) / total;
  if (r == 0) return false;
  // Brings the range's top bit back to bit 15. With a fresh model and range 65535, an entry gets
  // 65535 / 257 = 255, so shift is 8 and the range becomes 65280.
  const int shift = std::countl_zero(r) - 16;
  if (shift > 0) {
    code_ = (code_ << shift) | in_->bits(shift);
    r <<= shift;
  }
  range_ = r;
  value = model.value(i);
  model.update(i);
  return true;
}

void RangeEncoder::start(BitWriter& out) {
  out_ = &out;
  floor_ = out.bitCount();
  low_ = 0;
  range_ = 0xFFFF;
}

void RangeEncoder::encode(FrequencyModel& model, int value) {
  const int i = model.indexOf(value);
  std::uint32_t low = 0;
  for (int k = 0; k < i; ++k) low += model.count(k);
  const std::uint32_t total = model.total();
  const std::uint32_t scaledLow = range_ * low;
  low_ += scaledLow / total + (scaledLow % total != 0 ? 1u : 0u);
  if (low_ >> 32) {
    // The sum passed 32 bits, so the extra 1 belongs to bits already written.
    out_->carry(floor_);
    low_ &= 0xFFFFFFFFu;
  }
  std::uint32_t r = range_ * model.count(i) / total;
  const int shift = std::countl_zero(r) - 16;
  if (shift > 0) {
    out_->bits(static_cast<std::uint32_t>(low_ >> (32 - shift)), shift);
    low_ = (low_ << shift) & 0xFFFFFFFFu;
    r <<= shift;
  }
  range_ = r;
  model.update(i);
}

void RangeEncoder::finish() { out_->bits(static_cast<std::uint32_t>(low_), 32); }

}  // namespace pendulum::media
