#include "media/code_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/sample_code.h"
#include "media_test_util.h"

namespace pendulum::media {
namespace {

using testing::Rng;

// Weight order below the root, parents above their children, and every internal node weighing
// what its two children weigh.
void expectConsistent(const CodeTree& t) {
  if (t.empty()) return;
  for (int i = t.lowestUsed(); i < CodeTree::kRoot; ++i) {
    ASSERT_LE(t.node(i).weight, t.node(i + 1).weight) << "order broken at " << i;
    ASSERT_GT(t.node(i).parent, i);
  }
  for (int i = t.lowestUsed(); i <= CodeTree::kRoot; ++i) {
    const auto& n = t.node(i);
    if (n.code & CodeTree::kLeafBit) continue;
    ASSERT_LT(n.code + 1, static_cast<std::uint32_t>(CodeTree::kRoot));
    EXPECT_EQ(n.weight, t.node(static_cast<int>(n.code)).weight + t.node(static_cast<int>(n.code) + 1).weight);
    EXPECT_EQ(t.node(static_cast<int>(n.code)).parent, i);
    EXPECT_EQ(t.node(static_cast<int>(n.code) + 1).parent, i);
  }
}

TEST(CodeTree, FirstValueOfAnEmptyTreeComesByEscape) {
  // An empty tree reads nothing and asks for the escaped byte.
  BitWriter w;
  w.bits(0xA7, 8);
  auto bytes = w.finish();
  BitReader in(bytes);
  CodeTree t;
  EXPECT_EQ(decodeTreeByte(t, in), 0xA7u);
  EXPECT_EQ(in.position(), 8u);
  // The tree now holds the value and the escape leaf, weight 1 each, under the root.
  EXPECT_EQ(t.lowestUsed(), 510);
  EXPECT_EQ(t.node(510).code, CodeTree::kLeafBit | 0xA7u);
  EXPECT_EQ(t.node(510).weight, 1);
  EXPECT_EQ(t.node(511).code, CodeTree::kLeafBit | CodeTree::kEscape);
  EXPECT_EQ(t.node(511).weight, 1);
  EXPECT_EQ(t.node(512).weight, 2);
  EXPECT_EQ(t.node(512).code, 510u);
}

TEST(CodeTree, UsedLeafMovesAboveLighterNodes) {
  // Bits: escape "5" from empty tree, then 0 -> leaf 510 (value 5). Its weight 2 passes the
  // escape leaf, so the two change places and value 5 is reached with bit 1 next time.
  BitWriter w;
  w.bits(5, 8);
  w.bit(0);
  w.bit(1);
  auto bytes = w.finish();
  BitReader in(bytes);
  CodeTree t;
  EXPECT_EQ(decodeTreeByte(t, in), 5u);
  EXPECT_EQ(decodeTreeByte(t, in), 5u);
  EXPECT_EQ(t.node(511).code, CodeTree::kLeafBit | 5u);
  EXPECT_EQ(t.node(511).weight, 2);
  EXPECT_EQ(decodeTreeByte(t, in), 5u);
  EXPECT_EQ(t.node(511).weight, 3);
  EXPECT_EQ(t.node(512).weight, 4);
  EXPECT_FALSE(in.failed());
}

TEST(CodeTree, RebuildsWithHalvedLeavesWhenRootReaches0x4000) {
  CodeTree t;
  t.add(9);  // leaf 9 and escape, root weight 2
  // Each update adds one to the root; 0x3FFD updates bring it to 0x3FFF.
  for (int i = 0; i < 0x3FFD; ++i) t.update(t.findLeaf(9));
  EXPECT_EQ(t.node(512).weight, 0x3FFF);
  EXPECT_EQ(t.node(t.findLeaf(9)).weight, 0x3FFE);
  t.update(t.findLeaf(9));  // root reaches 0x4000: rebuilt before anything else is decoded
  EXPECT_EQ(t.node(t.findLeaf(9)).weight, 0x2000);                // (0x3FFF + 1) / 2
  EXPECT_EQ(t.node(t.findLeaf(CodeTree::kEscape)).weight, 1);     // (1 + 1) / 2
  EXPECT_EQ(t.node(512).weight, 0x2001);
  EXPECT_EQ(t.lowestUsed(), 510);
  expectConsistent(t);
}

TEST(CodeTree, RebuildKeepsEncoderAndDecoderInStep) {
  // Many leaves with skewed use, past several rebuilds; every step leaves a consistent tree and
  // the decoder reads back what the encoder wrote.
  Rng rng;
  std::vector<std::uint32_t> values;
  for (int i = 0; i < 60000; ++i) {
    std::uint32_t r = rng.below(100);
    values.push_back(r < 70 ? rng.below(4) : rng.below(200));
  }
  CodeTree enc;
  BitWriter w;
  int rebuilds = 0;
  for (std::uint32_t v : values) {
    std::uint16_t before = enc.node(512).weight;
    encodeTreeByte(enc, w, v);
    if (enc.node(512).weight < before) ++rebuilds;
  }
  EXPECT_GE(rebuilds, 3);
  expectConsistent(enc);
  auto bytes = w.finish();
  BitReader in(bytes);
  CodeTree dec;
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(decodeTreeByte(dec, in), values[i]) << "at " << i;
    if (i % 5000 == 0) expectConsistent(dec);
  }
  EXPECT_FALSE(in.failed());
}

TEST(CodeTree, FullTreeReplacesItsLightestLeaf) {
  // Run lengths are not bytes, so a run-length tree can fill all 513 nodes; a new value then
  // takes the place of node 0 (or node 1 when node 0 is the escape leaf).
  CodeTree t;
  BitWriter w;
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 1000; v < 1256; ++v) values.push_back(v);
  auto put = [&](std::uint32_t v) {
    if (!t.encode(v, w)) {
      w.gamma(v);
      t.add(v);
    }
  };
  for (std::uint32_t v : values) put(v);
  ASSERT_EQ(t.lowestUsed(), 0);
  const bool escapeAtZero = t.node(0).code == (CodeTree::kLeafBit | CodeTree::kEscape);
  const int slot = escapeAtZero ? 1 : 0;
  const std::uint32_t evicted = t.node(slot).code & ~CodeTree::kLeafBit;
  put(5000);
  EXPECT_EQ(t.node(slot).code, CodeTree::kLeafBit | 5000u);
  EXPECT_EQ(t.findLeaf(evicted), -1);
  values.push_back(5000);
  put(5000);
  values.push_back(5000);
  put(1100);
  values.push_back(1100);
  expectConsistent(t);

  auto bytes = w.finish();
  BitReader in(bytes);
  CodeTree d;
  for (std::uint32_t v : values)
    ASSERT_EQ(decodeTreeValue(d, in, [](BitReader& b) { return b.gamma(); }), v);
  EXPECT_FALSE(in.failed());
}

TEST(CodeTree, WalkOffTheDataFails) {
  CodeTree t;
  t.add(1);
  t.add(2);
  BitReader in(std::span<const std::uint8_t>{});
  t.decode(in);
  EXPECT_TRUE(in.failed());
}

}  // namespace
}  // namespace pendulum::media
