/*
 * Tests of reading and writing bit fields and gamma numbers. Bits run from the most significant
 * down, and the data counts as padded with zeros to whole 32-bit words; a read beyond that padding
 * gives zeros and sets failed(). The reader is checked against a slow model that takes one bit at
 * a time, the writer against fixed patterns and by reading its output back.
 */
#include "media/bit_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pendulum::media {
namespace {

// finish() pads to a whole word, so the result is usually longer than the string: "100" becomes
// four bytes.
std::vector<std::uint8_t> bitsToBytes(const std::string& bits) {
  BitWriter w;
  for (char c : bits) w.bit(c == '1');
  return w.finish();
}

TEST(BitReader, ReadsBigEndianWordsMostSignificantBitFirst) {
  const std::vector<std::uint8_t> data = {0x12, 0x34, 0x56, 0x78, 0x9A};
  BitReader in(data);
  EXPECT_EQ(in.bits(4), 0x1u);
  EXPECT_EQ(in.bits(8), 0x23u);
  EXPECT_EQ(in.bit(), 0u);  // 0x4 = 0100
  // 0x45678 has 20 bits and its top one was just read, so the mask keeps the other 19. That makes
  // 4 + 8 + 1 + 19 = 32 bits, and the next read starts the second word at 0x9A.
  EXPECT_EQ(in.bits(19), 0x45678u & 0x7FFFF);
  EXPECT_EQ(in.bits(8), 0x9Au);
  // The rest of the last word is zero padding and may be read; one bit more may not.
  EXPECT_EQ(in.bits(24), 0u);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.bit(), 0u);
  EXPECT_TRUE(in.failed());
}

TEST(BitReader, EveryKindOfReadMatchesThePlainBitOrder) {
  // Reads of every kind (single bits, fields, windows with skips, gamma numbers), on data of every
  // length around the reader's 8-byte loads, give the data's bits in plain order (zeros past the
  // end), with the same position and failure, also past the end.
  std::uint32_t seed = 5;
  // A fixed seed makes a failure repeatable. The upper half is returned because the low bits of
  // such a generator repeat after short periods.
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (std::size_t size = 0; size < 40; ++size) {
    std::vector<std::uint8_t> data(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(next());
    // Rounded up to whole words: 5 bytes give (5 + 3) / 4 * 32 = 64 bits.
    const std::uint64_t paddedBits = (size + 3) / 4 * 32;
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(::testing::Message() << size << " bytes, round " << round);
      BitReader in(data);
      std::uint64_t pos = 0;
      bool gammaFailed = false;
      // The model: one bit at a time, zero past the data, and `pos` moves on even there, as the
      // reader's position must.
      auto plain = [&](int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i, ++pos) v = v << 1 | (pos < size * 8 ? data[pos / 8] >> (7 - pos % 8) & 1u : 0u);
        return v;
      };
      // A leading 0 means 1. Otherwise pairs follow, a value bit and then a flag saying whether
      // another pair comes. "10100" reads as 1, then 0 with flag 1, then 0 with flag 0: b has
      // grown to 4 and v is 0, which gives 4.
      auto plainGamma = [&]() -> std::uint64_t {
        if (plain(1) == 0) return 1;
        std::uint64_t v = 0, b = 2;
        for (;;) {
          v = v << 1 | plain(1);
          if (plain(1) == 0) return b + v;
          // Another pair would take the number to 2^30 or more. The flag bit has already been
          // consumed, so the position still has to agree with the reader after this failure.
          if (b >= (1u << 29)) {
            gammaFailed = true;
            return 1;
          }
          b <<= 1;
        }
      };
      for (int step = 0; step < 60; ++step) {
        switch (next() % 4) {
          case 0:
            ASSERT_EQ(in.bit(), plain(1));
            break;
          case 1: {
            const int n = static_cast<int>(next() % 33);
            ASSERT_EQ(in.bits(n), plain(n));
            break;
          }
          case 2: {
            const std::uint64_t window = in.window();
            ASSERT_GE(in.available(), 32);
            const int n = static_cast<int>(next() % (in.available() + 1));
            // With n = 0 the shift would be by 64 bits, which is undefined for a 64-bit value.
            if (n > 0) {
              ASSERT_EQ(window >> (64 - n), plain(n));
            }
            // window() only looks; skip() is what moves the position, by the n bits the model has
            // just consumed.
            in.skip(n);
            break;
          }
          default:
            ASSERT_EQ(in.gamma(), plainGamma());
            break;
        }
        ASSERT_EQ(in.position(), pos);
        // Reading exactly to the end of the padding is no failure, one bit more is. A failed gamma
        // stays failed for the rest of the round.
        ASSERT_EQ(in.failed(), gammaFailed || pos > paddedBits);
      }
    }
  }
}

TEST(BitReader, EmptyDataFailsOnFirstRead) {
  BitReader in(std::span<const std::uint8_t>{});
  in.bits(1);
  EXPECT_TRUE(in.failed());
}

TEST(Gamma, BitPatternsAndValues) {
  struct Case {
    const char* bits;
    std::uint32_t value;
  } cases[] = {
      {"0", 1},       {"100", 2},       {"110", 3},      {"10100", 4},     {"11110", 7},
      {"1010100", 8}, {"1111110", 15},  {"10101010100", 32},
  };
  // Every row is checked both ways. The length is 2 * floor(log2(value)) + 1, so 4 takes 5 bits
  // and 32 takes 11.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    auto bytes = bitsToBytes(c.bits);
    BitReader in(bytes);
    EXPECT_EQ(in.gamma(), c.value);
    EXPECT_EQ(in.position(), std::string(c.bits).size());
    BitWriter w;
    w.gamma(c.value);
    EXPECT_EQ(w.bitCount(), std::string(c.bits).size());
    EXPECT_EQ(w.finish(), bytes);
    EXPECT_EQ(gammaLength(c.value), static_cast<int>(std::string(c.bits).size()));
  }
}

TEST(Gamma, LargestNumbersRoundTripAndLongerOnesFail) {
  BitWriter w;
  // The largest number allowed, with all its value bits set; 2^29 below has the same length with
  // all of them clear.
  w.gamma((1u << 30) - 1);
  w.gamma(1u << 29);
  auto bytes = w.finish();
  BitReader in(bytes);
  EXPECT_EQ(in.gamma(), (1u << 30) - 1);
  EXPECT_EQ(in.gamma(), 1u << 29);
  EXPECT_FALSE(in.failed());

  // 40 continuation bits: the number would pass 2^30.
  std::string bits = "1";
  for (int i = 0; i < 40; ++i) bits += "11";
  bits += "00";
  auto longBytes = bitsToBytes(bits);
  BitReader bad(longBytes);
  bad.gamma();
  EXPECT_TRUE(bad.failed());
}

TEST(BitWriter, FieldsRoundTripAndPadToWholeWords) {
  BitWriter w;
  w.bits(0x5, 3);
  w.bits(0xDEADBEEF, 32);
  w.bit(1);
  w.bits(0x3FF, 10);
  auto bytes = w.finish();
  EXPECT_EQ(bytes.size() % 4, 0u);
  // 3 + 32 + 1 + 10 = 46 bits, which need two words. The 32-bit field starts at bit 3 and so
  // crosses from one word into the next.
  EXPECT_EQ(bytes.size(), 8u);
  BitReader in(bytes);
  EXPECT_EQ(in.bits(3), 0x5u);
  EXPECT_EQ(in.bits(32), 0xDEADBEEFu);
  EXPECT_EQ(in.bit(), 1u);
  EXPECT_EQ(in.bits(10), 0x3FFu);
}

TEST(BitWriter, CarryRunsBackThroughOnes) {
  // 0 1111111 1111 + 1 = 1 0000000 0000, across a byte boundary and the pending bits.
  BitWriter w;
  w.bits(0, 1);
  w.bits(0x7F, 7);
  w.bits(0xF, 4);
  // Adds one at the last bit written. The twelve bits 0x7FF become 0x800, which gives the bytes
  // 0x80 and 0x00 after padding.
  w.carry(0);
  auto bytes = w.finish();
  ASSERT_EQ(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[1], 0x00);

  BitWriter low;
  low.bits(0x2, 2);  // 10 + 1 = 11
  low.carry(0);
  // The bits 11 followed by zero padding: 1100 0000 = 0xC0.
  EXPECT_EQ(low.finish()[0], 0xC0);
}

}  // namespace
}  // namespace pendulum::media
