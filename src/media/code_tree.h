#pragma once
// The adaptive code tree of the tree-coded data (pictures of architecture -4 and lossless sounds):
// 513 nodes ordered by weight, escape leaf for values not yet seen, halving rebuild when the root
// weight reaches 0x4000. Decoding and encoding share every update, so both sides stay in step.
//
// One implementation, in three shapes that change in exactly the same way:
//   CodeTree        32-bit codes (any value) and a table from byte values to their leaves, for
//                   encoding (and for anything that wants findLeaf to be quick);
//   DecodeTree      32-bit codes without the table (the run-length tree of the sample decoder);
//   ByteDecodeTree  16-bit codes (values below 0x7FFF) without the table: a sample decoder has
//                   256 trees in use at once, and the smaller they are, the more of them stay in
//                   the processor's caches.
//
// Layout: codes and weights live in separate arrays. The walk down reads only codes, a chain of
// dependent loads that sets the decoder's pace, so packing them tightly (32 or 16 to a cache line)
// makes it touch fewer lines; the weights are read by the update, off that chain. The root is the
// last code of its cache line, sharing it with the heaviest nodes.
// Siblings always sit at an even index and the next one, and parents belong to positions, so one
// parent entry serves both nodes of a pair. The decoding walk and the update are inline, for the
// sample decoders' loops.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/bit_stream.h"

namespace pendulum::media {

template <typename Code, bool kIndexed>
class alignas(64) BasicCodeTree {
 public:
  static constexpr int kRoot = 512;
  static constexpr int kNodes = 513;
  static constexpr Code kLeafBit = static_cast<Code>(Code{1} << (sizeof(Code) * 8 - 1));
  static constexpr Code kEscape = static_cast<Code>(kLeafBit - 1);  // value of the escape leaf
  static constexpr std::uint16_t kRebuildWeight = 0x4000;
  static constexpr std::uint16_t kNoParent = 0x8000;
  // Root code of an empty tree (no nodes): 0x8000, or 0x7FFF with 16-bit codes, where 0x8000
  // would be a leaf.
  static constexpr Code kEmptyRootCode = sizeof(Code) == 2 ? 0x7FFF : 0x8000;

  struct Node {
    std::uint16_t weight;
    std::uint16_t parent;
    Code code;  // leaf: kLeafBit | value; internal: index of the first child
  };

  BasicCodeTree() { clear(); }

  // Empties the tree: root weight 0, no nodes.
  void clear();
  bool empty() const { return free_ == kRoot; }

  // Walks from the root with bits from `in` to a leaf and returns its index, without updating the
  // tree; calls `step` once for each branch taken on the fast path, so that a caller can run work
  // that does not touch this tree (the owed update of another tree) alongside the walk. Returns -1
  // for an empty tree (nothing read) and for a walk that leaves the tree (`in` failed).
  template <typename Step>
  int walk(BitReader& in, Step&& step) {
    // Children sit below their parent, so the walk goes strictly down and ends at a leaf (codes
    // with the top bit set). The test c + 1 < n finds the leaf and also stops the walk on a
    // damaged tree; an empty tree's root code stops it at once. The bits come from a window of at
    // least 32, with a marker bit below them that counts the steps.
    const Code* const s = &code(0);
    std::uint64_t n = kRoot;
    std::uint64_t c = s[kRoot];
    std::uint64_t bits = in.window() | 1;
    while (c + 1 < n) {
      n = c + (bits >> 63);
      bits <<= 1;
      c = s[n];
      // The update after the walk climbs this path and reads the weights and parents kept
      // apart from the codes: start loading them now, off the chain of dependent loads.
#if defined(__GNUC__)
      __builtin_prefetch(&weight(n));
      __builtin_prefetch(&parent_[n >> 1]);
#endif
      step();
    }
    const int depth = std::countr_zero(bits);
    if (depth <= in.available()) [[likely]] {
      in.skip(depth);
    } else {
      // Deeper than the window: again, bit by bit.
      n = kRoot;
      c = s[kRoot];
      while (c + 1 < n) {
        n = c + in.bit();
        c = s[n];
      }
    }
    if (!(c & kLeafBit)) [[unlikely]] {
      if (!empty()) in.fail();
      return -1;
    }
    return static_cast<int>(n);
  }
  // The value of the leaf at index `leaf` (kEscape for the escape leaf).
  std::uint32_t valueAt(int leaf) const {
    return static_cast<std::uint32_t>(code(static_cast<std::size_t>(leaf)) & ~kLeafBit);
  }

  // Walks from the root with bits from `in` and updates the tree from the leaf reached. Returns
  // the leaf's value, kEscape for the escape leaf (the caller reads the escaped value and calls
  // add), or kEscape with `in` failed when the walk leaves the tree. An empty tree returns kEscape
  // without reading.
  std::uint32_t decode(BitReader& in) {
    const int leaf = walk(in, [] {});
    if (leaf < 0) return kEscape;
    const std::uint32_t value = valueAt(leaf);  // before the update moves the leaf
    update(leaf);
    return value;
  }

  // Writes the path to `value` (or to the escape leaf when the value is missing) and updates the
  // tree exactly as decode would. Returns true when the value was found; on false the caller writes
  // the escaped value and calls add.
  bool encode(std::uint32_t value, BitWriter& out);

  // Adds a new leaf for `value` (after an escape); `value` is below kEscape.
  void add(std::uint32_t value);

  // Raises the weight of node n by one and restores the weight order up to the root; rebuilds
  // when the root weight reaches kRebuildWeight.
  void update(int n) {
    carryUp(static_cast<std::size_t>(n));
    if (weight(kRoot) >= kRebuildWeight) rebuild();
  }

  // The same update one level at a time (update() finishes one begun this way), for a decoder that
  // runs it alongside other work: raises
  // node `a` (moved to the end of its run first) and moves `a` to its parent; the root is raised
  // with its last child. Returns false once the update, with its rebuild, is complete.
  bool updateStep(std::size_t& a) {
    const std::size_t p = parent_[raise(a) >> 1];
    if (p == kRoot) [[unlikely]] {
      std::uint16_t& root = weight(kRoot);
      root = static_cast<std::uint16_t>(root + 1);
      if (root >= kRebuildWeight) rebuild();
      return false;
    }
    a = p;
    return true;
  }

  // Starts loading, ahead of a walk, the cache line of codes with the root and the one below it,
  // and the line of the heaviest nodes' weights, which every update ends in.
  void prefetch() const {
#if defined(__GNUC__)
    __builtin_prefetch(&code(kRoot));
    __builtin_prefetch(&code(kRoot - kCodesPerLine));
    __builtin_prefetch(&weight(kRoot));
#endif
  }

  // Inspection, for tests and the encoder.
  Node node(int i) const {
    const auto k = static_cast<std::size_t>(i);
    return {weight(k), i == kRoot ? kNoParent : parent_[k >> 1], code(k)};
  }
  int lowestUsed() const { return free_; }
  // Index of the leaf holding `value` (kEscape for the escape leaf), or -1. Without the value
  // table it searches the leaves.
  int findLeaf(std::uint32_t value) const;

  // The last node of the run of nodes of weight w that starts at node n (the nodes above n are
  // in weight order, and the run ends below the root). lastOfRunPortable compares four weights
  // per 64-bit word; lastOfRun, where the processor has SSE2, thirty-two per round of vectors
  // (runs of more than sixteen are common in the trees of noisy sounds, and each extra round
  // costs a mispredicted branch). Both give the same index.
  int lastOfRun(int n, std::uint16_t w) const {
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi16(static_cast<short>(w));
    auto j = static_cast<std::size_t>(n);
    for (;;) {
      const auto* p = reinterpret_cast<const __m128i*>(&weight(j));
      // The byte mask gives two bits per weight; halving the bit index is cheaper than packing.
      auto equal = [&](int k) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(p + k), pattern)));
      };
      const std::uint64_t same = (equal(0) | equal(1) << 16) | std::uint64_t{equal(2) | equal(3) << 16} << 32;
      if (same != ~std::uint64_t{0}) {
        const int last = static_cast<int>(j) + std::countr_zero(~same) / 2 - 1;
        return last < kRoot ? last : kRoot - 1;
      }
      j += 32;
    }
#else
    return lastOfRunPortable(n, w);
#endif
  }
  int lastOfRunPortable(int n, std::uint16_t w) const {
    constexpr bool kLittle = std::endian::native == std::endian::little;
    // A lane differs from w when its xor with w is non-zero, which the sum carries into the lane's
    // top bit without crossing into the next lane.
    constexpr std::uint64_t kLow = 0x7FFF7FFF7FFF7FFFu, kHigh = 0x8000800080008000u;
    const std::uint64_t pattern = w * 0x0001000100010001u;
    auto j = static_cast<std::size_t>(n);
    for (;;) {
      std::uint64_t word;
      std::memcpy(&word, &weight(j), sizeof word);
      const std::uint64_t x = word ^ pattern;
      const std::uint64_t differs = (((x & kLow) + kLow) | x) & kHigh;
      if (differs != 0) {
        const int lane = (kLittle ? std::countr_zero(differs) : std::countl_zero(differs)) / 16;
        const int last = static_cast<int>(j) + lane - 1;
        return last < kRoot ? last : kRoot - 1;
      }
      j += 4;
    }
  }

 private:
  static constexpr std::size_t kCodesPerLine = 64 / sizeof(Code);
  // Codes before node 0, so that the root is the last code of its cache line.
  static constexpr std::size_t kLead = kCodesPerLine - 1;
  // Weights before node 0 (the root ends a cache line of weights too), and after the root. Those
  // after it are never a real weight, so run searches stop there, and there are enough for a
  // search's last 64-byte read (a search starts at or below the root, and no round goes on past a
  // weight that differs).
  static constexpr std::size_t kWeightLead = 31;
  static constexpr std::size_t kPad = 31;
  static constexpr std::uint16_t kPadWeight = 0xFFFF;
  // Weights below this have the last node of their run in lastOf_; entry kTracked takes the
  // writes for heavier ones.
  static constexpr std::uint16_t kTracked = 32;
  // Parent entry written by leaves, which have no children.
  static constexpr std::uint32_t kSparePair = kRoot / 2 + 1;

  Code& code(std::size_t i) { return codes_[kLead + i]; }
  const Code& code(std::size_t i) const { return codes_[kLead + i]; }
  std::uint16_t& weight(std::size_t i) { return weights_[kWeightLead + i]; }
  const std::uint16_t& weight(std::size_t i) const { return weights_[kWeightLead + i]; }

  // Node n, of weight w, is about to go up by one while node n + 1 weighs w too: n changes place
  // with the last node of that run, where the raised weight keeps the order. Returns that node.
  std::size_t exchange(std::size_t n, std::uint16_t w) {
    const auto m = static_cast<std::size_t>(lastOfRun(static_cast<int>(n) + 1, w));
    const Code c = code(n);
    place(n, code(m));
    place(m, c);
    return m;
  }

  // Raises node n (below the root) by one after moving it to the end of its run, and returns the
  // node's new place. Light nodes, where most exchanges happen and whether one happens is a coin
  // toss, take the end of the run from lastOf_ and always exchange (with themselves when they are
  // the end already), without a branch; heavy ones search only when they must.
  std::size_t raise(std::size_t n) {
    Code* const s = &code(0);
    std::uint16_t* const ws = &weight(0);
    const std::uint16_t w = ws[n];
    std::size_t m = n;
    if (w < kTracked) [[likely]] {
      m = lastOf_[w];
      const Code c = s[n];
      place(n, s[m]);
      place(m, c);
      // m leaves the run of w, whose end moves down one (or the run is gone, and the entry is
      // unused until a node reaches w again and sets it). m becomes the end of the run of w + 1
      // unless that run goes on above it; the root belongs to no run.
      lastOf_[w] = static_cast<std::uint16_t>(m - 1);
      const std::size_t up = w + 1u < kTracked ? w + 1u : kTracked;
      const std::uint32_t keep =
          0u - static_cast<std::uint32_t>((ws[m + 1] == w + 1) & (m + 1 != kRoot));
      lastOf_[up] = static_cast<std::uint16_t>((lastOf_[up] & keep) | (static_cast<std::uint32_t>(m) & ~keep));
    } else if (ws[n + 1] <= w) [[unlikely]] {
      m = exchange(n, w);
    }
    ws[m] = static_cast<std::uint16_t>(w + 1);
    return m;
  }

  // Raises node n by one and carries the change up to the root.
  void carryUp(std::size_t n) {
    while (n != kRoot) n = parent_[raise(n) >> 1];
    weight(kRoot) = static_cast<std::uint16_t>(weight(kRoot) + 1);
  }

  // Sets lastOf_ from the weights, after a rebuild.
  void trackRuns() {
    for (auto j = static_cast<std::size_t>(free_); j < kRoot; ++j) {
      const std::uint16_t w = weight(j);
      if (w < kTracked && (j + 1 == kRoot || weight(j + 1) != w)) lastOf_[w] = static_cast<std::uint16_t>(j);
    }
  }

  // Puts code `c` at node `pos`: the children of an internal node get `pos` as their parent (a leaf
  // writes into the spare entry instead, without a branch), and the value table follows leaves.
  void place(std::size_t pos, Code c) {
    code(pos) = c;
    const std::uint32_t inner = 0u - static_cast<std::uint32_t>(c < static_cast<Code>(kRoot));
    parent_[((static_cast<std::uint32_t>(c) >> 1) & inner) | (kSparePair & ~inner)] = static_cast<std::uint16_t>(pos);
    if constexpr (kIndexed) {
      if (c & kLeafBit) {
        const Code v = c & ~kLeafBit;
        if (v < 256) {
          leafOf_[v] = static_cast<std::int16_t>(pos);
        } else if (v == kEscape) {
          leafOf_[256] = static_cast<std::int16_t>(pos);
        }
      }
    }
  }
  void rebuild();

  alignas(64) std::array<Code, kLead + kNodes> codes_;
  alignas(64) std::array<std::uint16_t, kWeightLead + kNodes + kPad> weights_;
  // Parent of the pair of nodes 2k and 2k+1; entry 256 is the root's (0, never read), entry 257
  // the spare.
  std::array<std::uint16_t, kSparePair + 1> parent_;
  // Highest node (below the root) of each weight below kTracked that some node has.
  std::array<std::uint16_t, kTracked + 1> lastOf_;
  int free_ = kRoot;  // lowest used index
  // Leaf index of each byte value (0-255) and of the escape leaf (slot 256); -1 when absent.
  std::array<std::int16_t, kIndexed ? 257 : 0> leafOf_;
};

using CodeTree = BasicCodeTree<std::uint32_t, true>;
using DecodeTree = BasicCodeTree<std::uint32_t, false>;
using ByteDecodeTree = BasicCodeTree<std::uint16_t, false>;

extern template class BasicCodeTree<std::uint32_t, true>;
extern template class BasicCodeTree<std::uint32_t, false>;
extern template class BasicCodeTree<std::uint16_t, false>;

}  // namespace pendulum::media
