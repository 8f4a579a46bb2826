#pragma once
// The adaptive code tree of the tree-coded data (pictures of architecture -4 and lossless sounds):
// 513 nodes ordered by weight, escape leaf for values not yet seen, halving rebuild when the root
// weight reaches 0x4000. Decoding and encoding share every update, so both sides stay in step.
#include <array>
#include <cstdint>

#include "media/bit_stream.h"

namespace pendulum::media {

class CodeTree {
 public:
  static constexpr int kRoot = 512;
  static constexpr int kNodes = 513;
  static constexpr std::uint32_t kLeafBit = 0x80000000u;
  static constexpr std::uint32_t kEscape = 0x7FFFFFFFu;
  static constexpr std::uint16_t kRebuildWeight = 0x4000;

  struct Node {
    std::uint16_t weight;
    std::uint16_t parent;
    std::uint32_t code;  // leaf: kLeafBit | value; internal: index of the first child
  };

  CodeTree() { clear(); }

  // Empties the tree: root weight 0, no nodes.
  void clear();
  bool empty() const { return free_ == kRoot; }

  // Walks from the root with bits from `in` and updates the tree from the leaf reached. Returns
  // the leaf's value, kEscape for the escape leaf (the caller reads the escaped value and calls
  // add), or kEscape with `in` failed when the walk leaves the tree. An empty tree returns kEscape
  // without reading.
  std::uint32_t decode(BitReader& in);

  // Writes the path to `value` (or to the escape leaf when the value is missing) and updates the
  // tree exactly as decode would. Returns true when the value was found; on false the caller writes
  // the escaped value and calls add.
  bool encode(std::uint32_t value, BitWriter& out);

  // Adds a new leaf for `value` (after an escape).
  void add(std::uint32_t value);

  // Raises the weight of node n by one and restores the weight order up to the root; rebuilds
  // when the root weight reaches kRebuildWeight.
  void update(int n);

  // Inspection, for tests and the encoder.
  const Node& node(int i) const { return nodes_[static_cast<std::size_t>(i)]; }
  int lowestUsed() const { return free_; }
  // Index of the leaf holding `value` (kEscape for the escape leaf), or -1.
  int findLeaf(std::uint32_t value) const;

 private:
  void carryUp(int n, std::uint16_t w);
  void rebuild();
  void setCode(int n, std::uint32_t code);  // keeps the lookup and the children's parents in step

  std::array<Node, kNodes> nodes_;
  int free_ = kRoot;  // lowest used index
  // Leaf index of each byte value (0-255) and of the escape leaf (slot 256); -1 when absent.
  std::array<std::int16_t, 257> leafOf_;
};

}  // namespace pendulum::media
