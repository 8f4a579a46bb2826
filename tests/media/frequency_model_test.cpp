#include "media/frequency_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "media_test_util.h"

namespace pendulum::media {
namespace {

using testing::Rng;

TEST(FrequencyModel, FreshModelAndOrderAfterOneValue) {
  FrequencyModel m;
  EXPECT_EQ(m.total(), 257u);
  EXPECT_EQ(m.value(0), 0);
  EXPECT_EQ(m.value(255), 255);
  EXPECT_EQ(m.value(256), -1);
  m.update(m.indexOf(5));
  EXPECT_EQ(m.value(0), 5);
  EXPECT_EQ(m.count(0), 2);
  EXPECT_EQ(m.total(), 258u);
  // The entries passed keep their order behind it.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(m.value(i), i - 1);
  EXPECT_EQ(m.value(6), 6);
  // A second value of equal count stays behind the first.
  m.update(m.indexOf(9));
  EXPECT_EQ(m.value(0), 5);
  EXPECT_EQ(m.value(1), 9);
  EXPECT_EQ(m.indexOf(-1), 256);
}

TEST(FrequencyModel, HalvesCountsWhenTotalReaches0x2000) {
  FrequencyModel m;
  // 0x2000 - 257 - 1 updates of value 3 bring the total to 0x1FFF.
  for (int i = 0; i < 0x2000 - 257 - 1; ++i) m.update(m.indexOf(3));
  EXPECT_EQ(m.total(), 0x1FFFu);
  const std::uint32_t count3 = m.count(0);
  m.update(m.indexOf(3));
  EXPECT_EQ(m.count(0), (count3 + 1 + 1) / 2);
  EXPECT_EQ(m.count(1), 1);  // (1 + 1) / 2
  EXPECT_EQ(m.total(), (count3 + 2) / 2 + 256u);
}

TEST(RangeDecoder, FreshModelGivesEveryEntryAnEqualShare) {
  // With range 0xFFFF and 257 entries of count 1, code c selects entry c * 257 / 0xFFFF: the
  // first code of entry i is ceil(i * 0xFFFF / 257).
  for (int i : {0, 1, 2, 128, 255, 256}) {
    const std::uint32_t first = static_cast<std::uint32_t>((i * 0xFFFF + 256) / 257);
    for (std::uint32_t code : {first, first + 254}) {
      BitWriter w;
      w.bits(code, 32);
      w.bits(0, 32);
      auto bytes = w.finish();
      BitReader in(bytes);
      RangeDecoder d;
      d.start(in);
      FrequencyModel m;
      int v = 0;
      ASSERT_TRUE(d.decode(m, v));
      EXPECT_EQ(v, i == 256 ? -1 : i) << "code " << code;
    }
  }
}

TEST(RangeDecoder, CodePastTheLastEntryFails) {
  BitWriter w;
  w.bits(0xFFFF, 32);  // code equal to the range: beyond every entry
  w.bits(0, 32);
  auto bytes = w.finish();
  BitReader in(bytes);
  RangeDecoder d;
  d.start(in);
  FrequencyModel m;
  int v = 0;
  EXPECT_FALSE(d.decode(m, v));
}

TEST(RangeCoder, SkewedValuesRoundTripAcrossModels) {
  // Long runs of likely values push many carries through the writer.
  Rng rng;
  std::vector<std::pair<int, int>> seq;  // (model, value)
  for (int i = 0; i < 200000; ++i) {
    int model = static_cast<int>(rng.below(3));
    int value = rng.below(10) < 9 ? static_cast<int>(rng.below(2)) : static_cast<int>(rng.below(257)) - 1;
    seq.emplace_back(model, value);
  }
  FrequencyModel enc[3];
  BitWriter w;
  w.bits(0xABC, 12);  // bits before the range-coded part must stay untouched
  RangeEncoder e;
  e.start(w);
  for (auto [m, v] : seq) e.encode(enc[m], v);
  e.finish();
  auto bytes = w.finish();
  // The source has about 2.17 bits of entropy per value; an adaptive coder gets close to it.
  EXPECT_LT(bytes.size(), 200000u * 23 / 80);

  BitReader in(bytes);
  EXPECT_EQ(in.bits(12), 0xABCu);
  RangeDecoder d;
  d.start(in);
  FrequencyModel dec[3];
  for (std::size_t i = 0; i < seq.size(); ++i) {
    int v = 0;
    ASSERT_TRUE(d.decode(dec[seq[i].first], v)) << i;
    ASSERT_EQ(v, seq[i].second) << i;
  }
  EXPECT_FALSE(in.failed());
  // The encoder wrote exactly the bits the decoder reads, plus word padding.
  EXPECT_LE(bytes.size() * 8 - in.position(), 31u);
}

}  // namespace
}  // namespace pendulum::media
