#pragma once
// Bit-level reading and writing of the coded picture and sound data: consecutive 32-bit big-endian
// words, bits taken most significant first, plus the gamma number code. BitWriter produces exactly
// what BitReader consumes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pendulum::media {

// Reads bits from a byte span. The data is seen as whole 32-bit words; a short last word is padded
// with zero bytes. Reading past the last word sets a sticky failure flag and yields zero bits, so
// hot loops need no error branches: callers check failed() at natural boundaries (each block).
class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(std::span<const std::uint8_t> data) { reset(data); }

  void reset(std::span<const std::uint8_t> data);

  // One bit, 0 or 1.
  std::uint32_t bit() {
    if (avail_ == 0) refill();
    std::uint32_t b = static_cast<std::uint32_t>(buf_ >> 63);
    buf_ <<= 1;
    --avail_;
    return b;
  }

  // n bits (0 to 32), first bit highest.
  std::uint32_t bits(int n) {
    if (n == 0) return 0;
    if (avail_ < n) refill();
    std::uint32_t v = static_cast<std::uint32_t>(buf_ >> (64 - n));
    buf_ <<= n;
    avail_ -= n;
    return v;
  }

  // Gamma number: 1 for the bit 0; otherwise data bits interleaved with continuation bits.
  // Numbers of 2^30 or more mark the stream as failed and give 1.
  std::uint32_t gamma();

  // True once a read went past the last word (or fail() was called).
  bool failed() const { return failed_ || position() > static_cast<std::uint64_t>(paddedSize_) * 8; }
  // Cheap form of failed() for hot loops: becomes true at most a few bytes after the overrun.
  bool overrun() const { return failed_; }
  void fail() { failed_ = true; }
  // Bits consumed so far, counting the zero bits handed out past the end.
  std::uint64_t position() const { return static_cast<std::uint64_t>(next_) * 8 - static_cast<std::uint64_t>(avail_); }

 private:
  void refill();

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;         // bytes actually present
  std::size_t paddedSize_ = 0;   // size rounded up to whole words
  std::size_t next_ = 0;         // bytes loaded so far, counting padding and zeros past the end
  std::uint64_t buf_ = 0;        // unread bits, most significant first
  int avail_ = 0;                // unread bits in buf_
  bool failed_ = false;
};

// Writes bits in the order BitReader reads them. finish() pads to a whole 32-bit word.
class BitWriter {
 public:
  void bit(std::uint32_t b) { bits(b & 1u, 1); }
  void bits(std::uint32_t value, int n);
  void gamma(std::uint32_t value);  // 1 <= value < 2^30

  // Adds 1 to the bits written so far, read as one binary number (carry of the range encoder).
  // The carry never reaches bit positions below `floor`.
  void carry(std::uint64_t floor);

  std::uint64_t bitCount() const { return static_cast<std::uint64_t>(bytes_.size()) * 8 + pending_; }
  // Pads with zero bits to a whole word and hands out the bytes; the writer is empty afterwards.
  std::vector<std::uint8_t> finish();

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t acc_ = 0;  // pending bits, right-aligned
  int pending_ = 0;        // 0 to 7
};

// Bits a gamma number takes.
int gammaLength(std::uint32_t value);

}  // namespace pendulum::media
