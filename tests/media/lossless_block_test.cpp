#include "media/lossless_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "media_test_util.h"

namespace pendulum::media {
namespace {

// A 2 x 2 block of three planes, samples 0 to 11, with nothing but the arrangement applied.
std::vector<std::uint8_t> arranged(std::uint8_t op) {
  BlockShape shape{2, 3};
  std::vector<std::uint8_t> samples(12), work(12), left(6, 0), above(6, 0);
  for (int i = 0; i < 12; ++i) samples[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  rebuildBlock(op, samples.data(), work.data(), left.data(), above.data(), shape);
  return work;
}

TEST(LosslessBlock, ArrangementsPlaceSamples) {
  // Work blocks are plane-major with rows top to bottom.
  EXPECT_EQ(arranged(0x00), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Plane, then column, then row.
  EXPECT_EQ(arranged(0x10), (std::vector<std::uint8_t>{0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11}));
  // Row, then column, then plane: one pixel's channels follow each other.
  EXPECT_EQ(arranged(0x20), (std::vector<std::uint8_t>{0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11}));
  // Column, then row, then plane.
  EXPECT_EQ(arranged(0x30), (std::vector<std::uint8_t>{0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11}));
}

TEST(LosslessBlock, ColourOperations) {
  // Planes hold 1, 10 and 100 everywhere; each operation adds one plane to one or two others.
  struct Case {
    int op;
    std::uint8_t p0, p1, p2;
  } cases[] = {
      {0, 1, 10, 100},   {4, 1, 10, 100},   {5, 1, 11, 100},   {6, 1, 10, 101},  {7, 1, 11, 101},
      {8, 1, 10, 100},   {9, 11, 10, 100},  {10, 1, 10, 110},  {11, 11, 10, 110}, {12, 1, 10, 100},
      {13, 101, 10, 100}, {14, 1, 110, 100}, {15, 101, 110, 100},
  };
  BlockShape shape{2, 3};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> samples = {1, 1, 1, 1, 10, 10, 10, 10, 100, 100, 100, 100}, work(12), left(6), above(6);
    rebuildBlock(static_cast<std::uint8_t>(c.op), samples.data(), work.data(), left.data(), above.data(), shape);
    EXPECT_EQ(work[0], c.p0) << c.op;
    EXPECT_EQ(work[4], c.p1) << c.op;
    EXPECT_EQ(work[8], c.p2) << c.op;
    EXPECT_EQ(work[11], c.p2) << c.op;
  }
}

TEST(LosslessBlock, DifferencesUseAndUpdateTheStores) {
  // One plane, 2 x 2, samples all 1, left store (5, 7), previous line (20, 30).
  BlockShape shape{2, 1};
  const std::vector<std::uint8_t> samples = {1, 1, 1, 1};
  struct Case {
    std::uint8_t op;
    std::vector<std::uint8_t> work, left, above;
  } cases[] = {
      {0x00, {1, 1, 1, 1}, {1, 1}, {20, 30}},            // nothing; left store takes the last column
      {0x40, {6, 7, 8, 9}, {7, 9}, {20, 30}},            // rows summed from the left store
      {0x80, {21, 31, 22, 32}, {1, 1}, {22, 32}},        // columns summed from the line above
      {0xC0, {26, 37, 34, 46}, {7, 9}, {34, 46}},        // both
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> work(4), left = {5, 7}, above = {20, 30};
    rebuildBlock(c.op, samples.data(), work.data(), left.data(), above.data(), shape);
    EXPECT_EQ(work, c.work) << int(c.op);
    EXPECT_EQ(left, c.left) << int(c.op);
    EXPECT_EQ(above, c.above) << int(c.op);
  }
}

TEST(LosslessBlock, UnbuildIsTheExactInverseForEveryOperationCode) {
  testing::Rng rng{5};
  for (int side : {2, 4, 8, 16}) {
    for (int channels : {1, 3, 4}) {
      BlockShape shape{side, channels};
      const std::size_t n = static_cast<std::size_t>(shape.samples());
      for (int op = 0; op < 256; ++op) {
        std::vector<std::uint8_t> pixels(n), samples(n), scratch(n), work(n);
        for (auto& p : pixels) p = static_cast<std::uint8_t>(rng.next());
        std::vector<std::uint8_t> leftE(static_cast<std::size_t>(side * channels)), aboveE(leftE.size());
        for (auto& v : leftE) v = static_cast<std::uint8_t>(rng.next());
        for (auto& v : aboveE) v = static_cast<std::uint8_t>(rng.next());
        auto leftD = leftE;
        auto aboveD = aboveE;
        unbuildBlock(static_cast<std::uint8_t>(op), pixels.data(), samples.data(), leftE.data(), aboveE.data(), shape,
                     scratch.data());
        rebuildBlock(static_cast<std::uint8_t>(op), samples.data(), work.data(), leftD.data(), aboveD.data(), shape);
        ASSERT_EQ(work, pixels) << "side " << side << " channels " << channels << " op " << op;
        ASSERT_EQ(leftD, leftE);
        ASSERT_EQ(aboveD, aboveE);
      }
    }
  }
}

}  // namespace
}  // namespace pendulum::media
