#include "media/code_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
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

// The node of tree `t` at index i in one common form: the weight, the parent, and the code with
// the escape leaf's value spelled the same for every code width.
template <typename Tree>
std::tuple<int, int, bool, std::uint32_t> nodeOf(const Tree& t, int i) {
  const auto n = t.node(i);
  const bool leaf = (n.code & Tree::kLeafBit) != 0;
  std::uint32_t v = static_cast<std::uint32_t>(n.code & ~Tree::kLeafBit);
  if (leaf && v == Tree::kEscape) v = CodeTree::kEscape;
  return {n.weight, n.parent, leaf, v};
}

template <typename A, typename B>
void expectSameTree(const A& a, const B& b) {
  ASSERT_EQ(a.lowestUsed(), b.lowestUsed());
  for (int i = a.lowestUsed(); i <= CodeTree::kRoot; ++i) ASSERT_EQ(nodeOf(a, i), nodeOf(b, i)) << "node " << i;
}

TEST(CodeTree, AllShapesOfTheTreeChangeAlike) {
  // The 16-bit decoding trees and the trees without a value table must go through exactly the
  // states of the encoder's tree, on good data (a coded byte sequence with rebuilds) and on
  // random bits, where escapes add bytes that are already present until the tree is full and
  // its lightest leaves get replaced.
  Rng rng{7};
  BitWriter w;
  {
    CodeTree enc;
    for (int i = 0; i < 40000; ++i) {
      const std::uint32_t r = rng.below(100);
      encodeTreeByte(enc, w, r < 60 ? rng.below(3) : rng.below(256));
    }
  }
  std::vector<std::uint8_t> coded = w.finish();
  std::vector<std::uint8_t> noise(20000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng.next());
  for (const auto* data : {&coded, &noise}) {
    BitReader inA(*data), inB(*data), inC(*data);
    CodeTree a;
    ByteDecodeTree b;
    DecodeTree c;
    bool filled = false;
    for (int i = 0; i < 40000 && !inA.failed(); ++i) {
      std::uint32_t va = a.decode(inA), vb = b.decode(inB), vc = c.decode(inC);
      if (va == CodeTree::kEscape) {
        ASSERT_EQ(vb, ByteDecodeTree::kEscape);
        ASSERT_EQ(vc, DecodeTree::kEscape);
        va = vb = vc = inA.bits(8);
        ASSERT_EQ(inB.bits(8), va);
        ASSERT_EQ(inC.bits(8), va);
        a.add(va);
        b.add(vb);
        c.add(vc);
      }
      ASSERT_EQ(va, vb) << "value " << i;
      ASSERT_EQ(va, vc) << "value " << i;
      ASSERT_EQ(inA.position(), inB.position());
      ASSERT_EQ(inA.position(), inC.position());
      filled = filled || a.lowestUsed() == 0;
      if (i % 97 == 0 || a.lowestUsed() == 0) {
        expectSameTree(a, b);
        expectSameTree(a, c);
      }
    }
    if (data == &noise) {
      EXPECT_TRUE(filled);
    }
    expectSameTree(a, b);
    expectSameTree(a, c);
  }
}

TEST(CodeTree, RunSearchesAgreeWithAPlainScan) {
  // lastOfRun reads many weights at once (and lastOfRunPortable does it another way): both must
  // find the node a scan one by one finds, from every node of trees in many states, for both
  // node sizes.
  Rng rng{11};
  BitWriter w;
  {
    CodeTree enc;
    for (int i = 0; i < 30000; ++i) {
      const std::uint32_t r = rng.below(100);
      encodeTreeByte(enc, w, r < 50 ? rng.below(4) : rng.below(256));
    }
  }
  auto bytes = w.finish();
  BitReader inWide(bytes), inNarrow(bytes);
  CodeTree wide;
  ByteDecodeTree narrow;
  int longest = 0;
  auto check = [&](const auto& t) {
    for (int n = t.lowestUsed(); n < CodeTree::kRoot; ++n) {
      const std::uint16_t weight = t.node(n).weight;
      int last = n;
      while (last + 1 < CodeTree::kRoot && t.node(last + 1).weight == weight) ++last;
      longest = std::max(longest, last - n + 1);
      ASSERT_EQ(t.lastOfRun(n, weight), last) << "from " << n;
      ASSERT_EQ(t.lastOfRunPortable(n, weight), last) << "from " << n;
    }
  };
  for (int i = 0; i < 30000; ++i) {
    decodeTreeByte(wide, inWide);
    if (narrow.decode(inNarrow) == ByteDecodeTree::kEscape) narrow.add(inNarrow.bits(8));
    if (i % 1500 == 0) {
      check(wide);
      check(narrow);
    }
  }
  EXPECT_FALSE(inWide.failed());
  EXPECT_GT(longest, 16);  // runs longer than one round of the vector search were met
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
