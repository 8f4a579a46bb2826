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
// Everything is inline and the reader is a small value: a hot loop can work on a local copy that
// stays in registers and store it back when done.
class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(std::span<const std::uint8_t> data) { reset(data); }

  void reset(std::span<const std::uint8_t> data) {
    data_ = data.data();
    size_ = data.size();
    paddedSize_ = (size_ + 3) & ~static_cast<std::size_t>(3);
    next_ = 0;
    buf_ = 0;
    avail_ = 0;
    failed_ = false;
  }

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

  // The next bits, most significant first, with at least 32 of them unread data (or the zeros
  // past its end, as bit() would give them); available() says how many. Bits further down are
  // the data's next bits or zeros. skip() then consumes what was used.
  std::uint64_t window() {
    if (avail_ < 32) refill();
    return buf_;
  }
  int available() const { return avail_; }  // at most 63
  void skip(int n) {  // 0 <= n <= available()
    buf_ <<= n;
    avail_ -= n;
  }

  // Gamma number: 1 for the bit 0; otherwise data bits interleaved with continuation bits.
  // Numbers of 2^30 or more mark the stream as failed and give 1.
  std::uint32_t gamma() {
    if (bit() == 0) return 1;
    std::uint32_t v = 0;
    std::uint32_t b = 2;
    for (;;) {
      v = (v << 1) | bit();
      if (bit() == 0) return b + v;
      if (b >= (1u << 29)) {  // keeps every number below 2^30
        failed_ = true;
        return 1;
      }
      b <<= 1;
    }
  }

  // True once a read went past the last word (or fail() was called).
  bool failed() const { return failed_ || position() > static_cast<std::uint64_t>(paddedSize_) * 8; }
  // Cheap form of failed() for hot loops: becomes true at most a few bytes after the overrun.
  bool overrun() const { return failed_; }
  void fail() { failed_ = true; }
  // Bits consumed so far, counting the zero bits handed out past the end.
  std::uint64_t position() const { return static_cast<std::uint64_t>(next_) * 8 - static_cast<std::uint64_t>(avail_); }

 private:
  // Tops up buf_ to 56 to 63 unread bits (never 64, so that any count of them can be shifted
  // out). Bits of buf_ below the unread ones are either zero or the data's own next bits, so
  // or-ing in a word that overlaps them changes nothing.
  void refill() {
    if (size_ >= 8 && next_ <= size_ - 8) {
      // Whole 8 bytes at hand: load them at once and keep as many whole bytes as fit.
      const std::uint8_t* p = data_ + next_;
      const std::uint64_t word = std::uint64_t{p[0]} << 56 | std::uint64_t{p[1]} << 48 | std::uint64_t{p[2]} << 40 |
                                 std::uint64_t{p[3]} << 32 | std::uint64_t{p[4]} << 24 | std::uint64_t{p[5]} << 16 |
                                 std::uint64_t{p[6]} << 8 | std::uint64_t{p[7]};
      buf_ |= word >> avail_;
      next_ += static_cast<std::size_t>((63 - avail_) >> 3);
      avail_ |= 56;  // avail_ + 8 × the bytes just kept
      return;
    }
    refillTail();
  }

  // Near and past the end, byte by byte: the padding and then plain zeros come in; a read that
  // uses bits beyond the padded words shows up in failed(). Once a whole 8 bytes past the padding
  // are loaded and fewer than 32 bits are left, the reads went past the end for certain.
  void refillTail() {
    if (next_ >= paddedSize_ + 8) failed_ = true;
    while (avail_ <= 55) {
      std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
      ++next_;
      buf_ |= byte << (56 - avail_);
      avail_ += 8;
    }
  }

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
