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

// The tree's rules done the plain way: linear searches, whole weights moved in every exchange.
struct PlainTree {
  std::uint16_t weight[513] = {};
  std::uint16_t parent[513] = {};
  std::uint32_t code[513] = {};
  int f = 512;
  static constexpr std::uint32_t kLeaf = 0x80000000u, kEscape = 0x7FFFFFFFu;

  PlainTree() {
    code[512] = 0x8000;
    parent[512] = 0x8000;
  }
  bool empty() const { return f == 512; }
  void put(int pos, std::uint16_t w, std::uint32_t c) {
    weight[pos] = w;
    code[pos] = c;
    if (!(c & kLeaf)) parent[c] = parent[c + 1] = static_cast<std::uint16_t>(pos);
  }
  // Carries a raised weight up from node n (its weight already raised).
  void carry(int n) {
    while (n < 512) {
      const std::uint16_t w = weight[n];
      if (weight[n + 1] < w) {
        int m = n + 1;
        while (m + 1 < 512 && weight[m + 1] < w) ++m;
        const std::uint16_t wm = weight[m];
        const std::uint32_t cm = code[m], cn = code[n];
        put(n, wm, cm);
        put(m, w, cn);
        n = m;
      }
      n = parent[n];
      ++weight[n];
    }
    if (weight[512] >= 0x4000) rebuild();
  }
  void update(int n) {
    ++weight[n];
    carry(n);
  }
  void add(std::uint32_t v) {
    if (f == 0) {
      code[code[0] == (kLeaf | kEscape) ? 1 : 0] = kLeaf | v;
    } else if (f == 512) {
      put(510, 1, kLeaf | v);
      put(511, 1, kLeaf | kEscape);
      parent[510] = parent[511] = 512;
      put(512, 2, 510);
      f = 510;
    } else {
      const int b = f;
      put(b - 1, weight[b], code[b]);
      put(b - 2, 1, kLeaf | v);
      put(b, static_cast<std::uint16_t>(weight[b] + 1), static_cast<std::uint32_t>(b - 2));
      f = b - 2;
      carry(b);
    }
  }
  void rebuild() {
    std::vector<std::pair<std::uint16_t, std::uint32_t>> list;
    for (int i = f; i < 512; ++i)
      if (code[i] & kLeaf) list.emplace_back(static_cast<std::uint16_t>((weight[i] + 1) / 2), code[i]);
    int i = 514 - 2 * static_cast<int>(list.size());
    f = i;
    for (;;) {
      const auto a = list[0], b = list[1];
      list.erase(list.begin(), list.begin() + 2);
      put(i, a.first, a.second);
      put(i + 1, b.first, b.second);
      const auto w = static_cast<std::uint16_t>(a.first + b.first);
      if (list.empty()) {
        put(512, w, static_cast<std::uint32_t>(i));
        return;
      }
      auto at = std::find_if(list.begin(), list.end(), [w](const auto& e) { return e.first >= w; });
      list.insert(at, {w, static_cast<std::uint32_t>(i)});
      i += 2;
    }
  }
  int leafOf(std::uint32_t v) const {
    for (int i = f; i < 512; ++i)
      if (code[i] == (kLeaf | v)) return i;
    return -1;
  }
};

TEST(CodeTree, FollowsThePlainRulesStepByStep) {
  // Skewed, uniform and too many distinct values in turn: long runs of equal weights, rebuilds,
  // a full tree giving up its lightest leaves. After every value the tree must hold exactly
  // what the plain rules give.
  Rng rng{31};
  CodeTree tree;
  PlainTree plain;
  BitWriter sink;
  int rebuilds = 0, replaced = 0;
  for (int i = 0; i < 120000; ++i) {
    const int phase = (i / 20000) % 3;
    const std::uint32_t v = phase == 0 ? rng.below(4) : phase == 1 ? rng.below(256) : rng.below(300);
    const std::uint16_t rootBefore = plain.weight[512];
    const bool fullBefore = plain.f == 0;
    if (!tree.encode(v, sink)) {
      if (!plain.empty()) plain.update(plain.leafOf(PlainTree::kEscape));
      tree.add(v);
      plain.add(v);
      replaced += fullBefore;
    } else {
      ASSERT_GE(plain.leafOf(v), 0) << "value " << i;
      plain.update(plain.leafOf(v));
    }
    rebuilds += plain.weight[512] < rootBefore;
    ASSERT_EQ(tree.lowestUsed(), plain.f) << "value " << i;
    for (int n = plain.f; n <= 512; ++n) {
      const auto node = tree.node(n);
      ASSERT_EQ(std::make_tuple(node.weight, node.code), std::make_tuple(plain.weight[n], plain.code[n]))
          << "node " << n << " after value " << i;
      if (n < 512) {
        ASSERT_EQ(node.parent, plain.parent[n]) << "node " << n << " after value " << i;
      }
    }
  }
  EXPECT_GT(rebuilds, 2);
  EXPECT_GT(replaced, 100);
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
