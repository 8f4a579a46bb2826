/*
 * Packs values into bytes from the top bit down, holding the last 0 to 7 bits in an accumulator
 * until they fill a byte. A carry can still add one to what is written, rippling back through
 * finished bytes. Finishing flushes the accumulator, pads to a word and empties the writer.
 */
#include "media/bit_stream.h"

#include <stdexcept>

namespace pendulum::media {

void BitWriter::bits(std::uint32_t value, int n) {
  if (n <= 0) return;
  std::uint64_t v = n == 32 ? value : (value & ((1u << n) - 1));
  std::uint64_t t = (static_cast<std::uint64_t>(acc_) << n) | v;
  int total = pending_ + n;
  while (total >= 8) {
    total -= 8;
    bytes_.push_back(static_cast<std::uint8_t>(t >> total));
  }
  acc_ = static_cast<std::uint32_t>(t & ((1u << total) - 1));
  pending_ = total;
}

void BitWriter::gamma(std::uint32_t value) {
  if (value <= 1) {
    bit(0);
    return;
  }
  int k = 0;  // data bits: value lies in [2^k, 2^(k+1))
  while ((value >> (k + 1)) != 0) ++k;
  // For 5, k is 2 and v is 1, written as 1 0 1 1 0.
  std::uint32_t v = value - (1u << k);
  bit(1);
  for (int i = k - 1; i >= 0; --i) {
    bit((v >> i) & 1u);
    bit(i > 0 ? 1u : 0u);
  }
}

void BitWriter::carry(std::uint64_t floor) {
  if (pending_ > 0) {
    ++acc_;
    // If the pending bits overflow, as 111 becomes 1000, they turn to zero and the one moves on
    // into the bytes.
    if ((acc_ >> pending_) == 0) return;
    acc_ = 0;
  }
  for (std::size_t i = bytes_.size(); i-- > 0;) {
    if (static_cast<std::uint64_t>(i) * 8 < floor) throw std::logic_error("carry below the range-coded data");
    if (bytes_[i] != 0xFF) {
      ++bytes_[i];
      return;
    }
    bytes_[i] = 0;
  }
  throw std::logic_error("carry out of the written bits");
}

std::vector<std::uint8_t> BitWriter::finish() {
  if (pending_ > 0) bits(0, 8 - pending_);
  while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  std::vector<std::uint8_t> out;
  out.swap(bytes_);
  acc_ = 0;
  pending_ = 0;
  return out;
}

int gammaLength(std::uint32_t value) {
  int k = 0;
  while (value > 1 && (value >> (k + 1)) != 0) ++k;
  return 1 + 2 * k;
}

}  // namespace pendulum::media
