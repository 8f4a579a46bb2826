#include "media/sample_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "media_test_util.h"

namespace pendulum::media {
namespace {

using testing::Rng;

// Samples with long zero stretches (runs that cross call boundaries), short bursts and noise.
std::vector<std::uint8_t> mixedSamples(std::size_t n) {
  Rng rng;
  std::vector<std::uint8_t> s(n, 0);
  std::size_t i = 0;
  while (i < n) {
    std::uint32_t kind = rng.below(4);
    std::size_t len = 1 + rng.below(kind == 0 ? 700 : 40);
    for (std::size_t j = 0; j < len && i < n; ++j, ++i)
      s[i] = kind == 0 ? 0 : kind == 1 ? static_cast<std::uint8_t>(rng.below(3)) : static_cast<std::uint8_t>(rng.next());
  }
  return s;
}

// Call sizes like a picture's blocks, and some odd ones.
std::vector<std::size_t> callSizes(std::size_t total) {
  std::vector<std::size_t> sizes;
  Rng rng{99};
  const std::size_t pattern[] = {64, 192, 256, 1, 7, 300};
  for (std::size_t done = 0, k = 0; done < total; ++k) {
    std::size_t n = std::min(total - done, pattern[k % 6] + rng.below(3));
    sizes.push_back(n);
    done += n;
  }
  return sizes;
}

TEST(SampleCodes, EveryCodeRoundTripsInPiecesOfAnySize) {
  const auto samples = mixedSamples(40000);
  const auto sizes = callSizes(samples.size());
  for (int arch : {-1, -4, -16}) {
    SCOPED_TRACE(arch);
    BitWriter w;
    GammaRunEncoder gamma;
    TreeSampleEncoder trees;
    ModelSampleEncoder models;
    if (arch == -1) gamma.restart(w, samples, 0);
    if (arch == -4) trees.reset();
    if (arch == -16) models.start(w);
    std::size_t pos = 0;
    for (std::size_t n : sizes) {
      if (arch == -1) gamma.encode(w, samples, pos, pos + n);
      if (arch == -4) trees.encode(w, samples, pos, pos + n);
      if (arch == -16) models.encode(samples, pos, pos + n);
      pos += n;
    }
    if (arch == -16) models.finish();
    auto bytes = w.finish();

    BitReader in(bytes);
    GammaRunDecoder gd;
    TreeSampleDecoder td;
    ModelSampleDecoder md;
    if (arch == -1) gd.restart(in);
    if (arch == -4) td.reset();
    if (arch == -16) md.start(in);
    std::vector<std::uint8_t> out(samples.size(), 0xEE);
    pos = 0;
    for (std::size_t n : sizes) {
      bool ok = arch == -1 ? gd.decode(in, out.data() + pos, n)
                : arch == -4 ? td.decode(in, out.data() + pos, n)
                             : md.decode(out.data() + pos, n);
      ASSERT_TRUE(ok) << "call at " << pos;
      pos += n;
    }
    EXPECT_EQ(out, samples);
    // Cutting the data short makes the decoding fail instead of reading past it.
    auto cut = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    BitReader shortIn(cut);
    GammaRunDecoder gd2;
    TreeSampleDecoder td2;
    ModelSampleDecoder md2;
    if (arch == -1) gd2.restart(shortIn);
    if (arch == -4) td2.reset();
    if (arch == -16) md2.start(shortIn);
    bool ok = arch == -1 ? gd2.decode(shortIn, out.data(), out.size())
              : arch == -4 ? td2.decode(shortIn, out.data(), out.size())
                           : md2.decode(out.data(), out.size());
    EXPECT_FALSE(ok);
  }
}

TEST(GammaRunCode, ZeroRunThenValueRunByHand) {
  // Kind bit 0, a zero run of 3, then a value run of 2: +5 and -1.
  BitWriter w;
  w.bit(0);
  w.gamma(3);
  w.gamma(2);
  w.bit(0);
  w.gamma(5);
  w.bit(1);
  w.gamma(1);
  auto bytes = w.finish();
  BitReader in(bytes);
  GammaRunDecoder d;
  d.restart(in);
  std::uint8_t out[5];
  ASSERT_TRUE(d.decode(in, out, 5));
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 5), (std::vector<std::uint8_t>{0, 0, 0, 5, 0xFF}));
}

TEST(TreeSampleCode, ZeroRunOwesWhatTheCallCannotTake) {
  // Escaped 0 from the empty tree 0, then run length 10 escaped from the empty run tree. The
  // first call wants 4 samples, so 6 zeros are owed; the second call takes them without reading,
  // and the third reads 7 through tree 0's escape leaf (bit 1, then 8 bits).
  BitWriter w;
  w.bits(0, 8);
  w.gamma(10);
  w.bit(1);
  w.bits(7, 8);
  auto bytes = w.finish();

  BitReader in(bytes);
  TreeSampleDecoder d;
  d.reset();
  std::uint8_t out[11];
  ASSERT_TRUE(d.decode(in, out, 4));
  const auto afterRun = in.position();
  EXPECT_EQ(afterRun, 8u + static_cast<std::uint64_t>(gammaLength(10)));
  ASSERT_TRUE(d.decode(in, out + 4, 6));
  EXPECT_EQ(in.position(), afterRun);
  ASSERT_TRUE(d.decode(in, out + 10, 1));
  std::vector<std::uint8_t> samples(10, 0);
  samples.push_back(7);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 11), samples);

  // The encoder, asked for the same three pieces, writes the same bits.
  TreeSampleEncoder e;
  e.reset();
  BitWriter enc;
  e.encode(enc, samples, 0, 4);
  e.encode(enc, samples, 4, 10);
  e.encode(enc, samples, 10, 11);
  EXPECT_EQ(enc.finish(), bytes);
}

TEST(TreeSampleCode, DeferredUpdatesMatchTheEncoderThroughRebuilds) {
  // The decoder runs each tree's update while it walks the next trees. Three values that follow
  // each other in every order (the same tree again at once, after one other, after two) and a
  // few noisy stretches, long enough for every tree of the three to be rebuilt several times.
  Rng rng{7};
  std::vector<std::uint8_t> samples;
  for (int i = 0; i < 150000; ++i) {
    const bool noisy = (i / 5000) % 4 == 3;
    samples.push_back(static_cast<std::uint8_t>(noisy ? 1 + rng.below(255) : 1 + rng.below(3)));
  }
  TreeSampleEncoder e;
  e.reset();
  BitWriter w;
  e.encode(w, samples, 0, samples.size());
  const auto bytes = w.finish();

  BitReader in(bytes);
  TreeSampleDecoder d;
  d.reset();
  std::vector<std::uint8_t> out(samples.size());
  for (std::size_t pos = 0, k = 0; pos < out.size(); ++k) {
    const std::size_t n = std::min<std::size_t>(out.size() - pos, k % 3 == 0 ? 1 : 4093);
    ASSERT_TRUE(d.decode(in, out.data() + pos, n)) << "call at " << pos;
    pos += n;
  }
  EXPECT_EQ(out, samples);
}

// The tree sample code in its plain order: every update right after its walk.
class PlainTreeSampleDecoder {
 public:
  bool decode(BitReader& in, std::uint8_t* out, std::size_t n) {
    std::size_t i = 0;
    for (; i < n && owed_ > 0; ++i, --owed_) out[i] = 0;
    while (i < n) {
      std::uint32_t s = trees_[current_].decode(in);
      if (s == ByteDecodeTree::kEscape) {
        s = in.bits(8);
        trees_[current_].add(s);
      }
      out[i++] = static_cast<std::uint8_t>(s);
      current_ = s & 0xFF;
      if (current_ == 0) {
        std::uint32_t run = runs_.decode(in);
        if (run == DecodeTree::kEscape) {
          run = in.gamma();
          runs_.add(run);
        }
        std::uint64_t more = run > 0 ? run - 1 : 0;
        for (; more > 0 && i < n; --more) out[i++] = 0;
        owed_ = more;
      }
      if (in.overrun()) break;
    }
    return !in.failed();
  }

 private:
  std::vector<ByteDecodeTree> trees_ = std::vector<ByteDecodeTree>(256);
  DecodeTree runs_;
  std::uint32_t current_ = 0;
  std::uint64_t owed_ = 0;
};

TEST(TreeSampleCode, DecodesArbitraryBitsLikeThePlainOrder) {
  // Random bits reach what no encoder writes: escapes everywhere, full trees, walks that run off
  // the data. The decoder that defers its updates must read exactly the same.
  Rng rng{2024};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::uint8_t> bytes(16 + rng.below(3000));
    const std::uint32_t density = rng.below(4);  // sparse bits make zero values and long runs
    for (auto& b : bytes) b = static_cast<std::uint8_t>(density == 0 ? rng.next() & rng.next() & rng.next() : rng.next());
    BitReader a(bytes), b(bytes);
    TreeSampleDecoder deferred;
    deferred.reset();
    PlainTreeSampleDecoder plain;
    std::vector<std::uint8_t> outA(30000, 0xEE), outB(30000, 0xEE);
    for (std::size_t pos = 0; pos < outA.size();) {
      const std::size_t n = std::min<std::size_t>(outA.size() - pos, 1 + rng.below(700));
      const bool okA = deferred.decode(a, outA.data() + pos, n);
      const bool okB = plain.decode(b, outB.data() + pos, n);
      ASSERT_EQ(okA, okB) << "call at " << pos;
      ASSERT_EQ(a.position(), b.position()) << "call at " << pos;
      if (!okA) break;
      pos += n;
    }
    ASSERT_EQ(outA, outB);
  }
}

TEST(ModelSampleCode, ZeroIsAlwaysFollowedByARunLengthEvenWhenItIsZero) {
  // 0, 7: the zero is followed by run length 0, then 7 comes from model 0.
  const std::vector<std::uint8_t> samples = {0, 7};
  BitWriter w;
  RangeEncoder e;
  e.start(w);
  FrequencyModel m[257];
  e.encode(m[0], 0);
  e.encode(m[256], 0);
  e.encode(m[0], 7);
  e.finish();
  auto bytes = w.finish();

  BitReader in(bytes);
  ModelSampleDecoder d;
  d.start(in);
  std::uint8_t out[2];
  ASSERT_TRUE(d.decode(out, 2));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 7);

  // The encoder writes the same stream.
  BitWriter w2;
  ModelSampleEncoder me;
  me.start(w2);
  me.encode(samples, 0, 2);
  me.finish();
  EXPECT_EQ(w2.finish(), bytes);
}

}  // namespace
}  // namespace pendulum::media
