#include "media/code_tree.h"

#include <algorithm>

namespace pendulum::media {

template <typename Code, bool kIndexed>
void BasicCodeTree<Code, kIndexed>::clear() {
  weight(kRoot) = 0;
  code(kRoot) = kEmptyRootCode;
  for (std::size_t i = kNodes; i < kNodes + kPad; ++i) weight(i) = kPadWeight;
  parent_[kRoot >> 1] = 0;
  lastOf_.fill(0);
  free_ = kRoot;
  leafOf_.fill(-1);
}

template <typename Code, bool kIndexed>
int BasicCodeTree<Code, kIndexed>::findLeaf(std::uint32_t value) const {
  if constexpr (kIndexed) {
    if (value < 256) return leafOf_[value];
    if (value == kEscape) return leafOf_[256];
  }
  for (int i = free_; i < kRoot; ++i)
    if (code(static_cast<std::size_t>(i)) == (kLeafBit | value)) return i;
  return -1;
}

template <typename Code, bool kIndexed>
bool BasicCodeTree<Code, kIndexed>::encode(std::uint32_t value, BitWriter& out) {
  if (empty()) return false;
  int leaf = findLeaf(value);
  const bool found = leaf >= 0;
  if (!found) leaf = findLeaf(kEscape);
  // Collect the branch bits from the leaf up, then write them root first.
  std::array<std::uint8_t, kNodes> path;
  int depth = 0;
  for (int n = leaf; n != kRoot && depth < kNodes;) {
    const int p = parent_[static_cast<std::size_t>(n) >> 1];
    path[static_cast<std::size_t>(depth++)] =
        static_cast<std::uint8_t>(n - static_cast<int>(code(static_cast<std::size_t>(p))));
    n = p;
  }
  while (depth > 0) out.bit(path[static_cast<std::size_t>(--depth)]);
  update(leaf);
  return found;
}

template <typename Code, bool kIndexed>
void BasicCodeTree<Code, kIndexed>::add(std::uint32_t value) {
  const auto leafCode = static_cast<Code>(kLeafBit | value);
  if (free_ == 0) {
    // No room: the lightest leaf other than the escape leaf gives up its place.
    const std::size_t t = code(0) == (kLeafBit | kEscape) ? 1 : 0;
    if constexpr (kIndexed) {
      const Code oldValue = code(t) & ~kLeafBit;
      if (oldValue < 256 && leafOf_[oldValue] == static_cast<std::int16_t>(t)) leafOf_[oldValue] = -1;
    }
    place(t, leafCode);
    return;
  }
  if (empty()) {
    weight(510) = 1;
    weight(511) = 1;
    place(510, leafCode);
    place(511, static_cast<Code>(kLeafBit | kEscape));
    lastOf_[1] = 511;
    weight(kRoot) = 2;
    place(kRoot, 510);
    free_ = 510;
    return;
  }
  // Node b, the lightest, moves to b - 1 and the new leaf goes to b - 2; b becomes their parent,
  // keeping its own parent, and its weight goes up by one as in an update.
  const auto b = static_cast<std::size_t>(free_);
  // The new leaf is the only node of weight 1 unless b weighs 1; b - 1 joins the run of b.
  if (weight(b) != 1) lastOf_[1] = static_cast<std::uint16_t>(b - 2);
  weight(b - 1) = weight(b);
  place(b - 1, code(b));
  weight(b - 2) = 1;
  place(b - 2, leafCode);
  place(b, static_cast<Code>(b - 2));
  free_ = static_cast<int>(b) - 2;
  carryUp(b);
}

template <typename Code, bool kIndexed>
void BasicCodeTree<Code, kIndexed>::rebuild() {
  // Halve the leaves and list them in index order.
  struct Slot {
    std::uint16_t weight;
    Code code;
  };
  std::array<Slot, kNodes> list;
  std::size_t end = 0;
  for (auto i = static_cast<std::size_t>(free_); i < kRoot; ++i) {
    if (code(i) & kLeafBit) list[end++] = {static_cast<std::uint16_t>((weight(i) + 1) / 2), code(i)};
  }
  if (end < 2) return;

  // Join the two lightest nodes of the list, place them for good at i and i+1, and put their
  // parent back into the list in weight order (before nodes of equal weight).
  std::size_t s = 0;  // first node of the list
  std::size_t i = kNodes + 1 - 2 * end;
  free_ = static_cast<int>(i);
  for (;;) {
    const Slot a = list[s], b = list[s + 1];
    weight(i) = a.weight;
    place(i, a.code);
    weight(i + 1) = b.weight;
    place(i + 1, b.code);
    const auto w = static_cast<std::uint16_t>(a.weight + b.weight);
    s += 2;
    if (s == end) {
      weight(kRoot) = w;
      code(kRoot) = static_cast<Code>(i);
      parent_[i >> 1] = kRoot;
      trackRuns();
      return;
    }
    std::size_t pos = s;
    while (pos < end && list[pos].weight < w) ++pos;
    // Move the lighter nodes down one place to make room for the parent.
    std::copy(list.begin() + static_cast<std::ptrdiff_t>(s), list.begin() + static_cast<std::ptrdiff_t>(pos),
              list.begin() + static_cast<std::ptrdiff_t>(s - 1));
    list[pos - 1] = {w, static_cast<Code>(i)};
    s -= 1;
    i += 2;
  }
}

template class BasicCodeTree<std::uint32_t, true>;
template class BasicCodeTree<std::uint32_t, false>;
template class BasicCodeTree<std::uint16_t, false>;

}  // namespace pendulum::media
