#include "media/code_tree.h"

#include <algorithm>

namespace pendulum::media {

namespace {
constexpr std::uint16_t kNoParent = 0x8000;
}

void CodeTree::clear() {
  nodes_[kRoot].weight = 0;
  nodes_[kRoot].parent = kNoParent;
  nodes_[kRoot].code = 0x8000;
  free_ = kRoot;
  leafOf_.fill(-1);
}

void CodeTree::setCode(int n, std::uint32_t code) {
  nodes_[static_cast<std::size_t>(n)].code = code;
  if (code & kLeafBit) {
    const std::uint32_t v = code & ~kLeafBit;
    if (v < 256) {
      leafOf_[v] = static_cast<std::int16_t>(n);
    } else if (v == kEscape) {
      leafOf_[256] = static_cast<std::int16_t>(n);
    }
  } else if (code + 1 < static_cast<std::uint32_t>(kNodes)) {
    nodes_[code].parent = static_cast<std::uint16_t>(n);
    nodes_[code + 1].parent = static_cast<std::uint16_t>(n);
  }
}

int CodeTree::findLeaf(std::uint32_t value) const {
  if (value < 256) return leafOf_[value];
  if (value == kEscape) return leafOf_[256];
  for (int i = free_; i < kRoot; ++i)
    if (nodes_[static_cast<std::size_t>(i)].code == (kLeafBit | value)) return i;
  return -1;
}

std::uint32_t CodeTree::decode(BitReader& in) {
  if (empty()) return kEscape;
  std::uint32_t c = nodes_[kRoot].code;
  std::uint32_t n = 0;
  // Children sit below their parent, so a walk is at most 512 steps long and never reaches the
  // root again; the checks only guard against a damaged tree.
  for (int steps = 0;; ++steps) {
    n = c + in.bit();
    if (n >= static_cast<std::uint32_t>(kRoot) || steps >= kRoot) {
      in.fail();
      return kEscape;
    }
    c = nodes_[n].code;
    if (c & kLeafBit) break;
  }
  update(static_cast<int>(n));
  return c & ~kLeafBit;
}

bool CodeTree::encode(std::uint32_t value, BitWriter& out) {
  if (empty()) return false;
  int leaf = findLeaf(value);
  const bool found = leaf >= 0;
  if (!found) leaf = leafOf_[256];
  // Collect the branch bits from the leaf up, then write them root first.
  std::array<std::uint8_t, kNodes> path;
  int depth = 0;
  for (int n = leaf; n != kRoot && depth < kNodes;) {
    const int p = nodes_[static_cast<std::size_t>(n)].parent;
    path[static_cast<std::size_t>(depth++)] = static_cast<std::uint8_t>(n - static_cast<int>(nodes_[static_cast<std::size_t>(p)].code));
    n = p;
  }
  while (depth > 0) out.bit(path[static_cast<std::size_t>(--depth)]);
  update(leaf);
  return found;
}

void CodeTree::update(int n) {
  const std::uint16_t w = ++nodes_[static_cast<std::size_t>(n)].weight;
  carryUp(n, w);
  if (nodes_[kRoot].weight >= kRebuildWeight) rebuild();
}

void CodeTree::carryUp(int n, std::uint16_t w) {
  while (n < kRoot) {
    int m = n;
    if (n + 1 < kRoot && nodes_[static_cast<std::size_t>(n + 1)].weight < w) {
      // Move the node above every lighter node: exchange with the highest of them. The nodes
      // above n are in weight order, so the last one lighter than w is found by galloping and
      // then bisecting (the same node a step-by-step walk up from n + 1 would stop at).
      int lo = n + 1;  // weight < w
      int step = 1;
      while (lo + step < kRoot && nodes_[static_cast<std::size_t>(lo + step)].weight < w) {
        lo += step;
        step *= 2;
      }
      int hi = std::min(lo + step, static_cast<int>(kRoot));  // weight >= w (the root always is)
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (nodes_[static_cast<std::size_t>(mid)].weight < w) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      m = lo;
      const auto a = static_cast<std::size_t>(n);
      const auto b = static_cast<std::size_t>(m);
      std::swap(nodes_[a].weight, nodes_[b].weight);
      const std::uint32_t codeA = nodes_[a].code;
      const std::uint32_t codeB = nodes_[b].code;
      setCode(n, codeB);
      setCode(m, codeA);
    }
    const int p = nodes_[static_cast<std::size_t>(m)].parent;
    if (p <= m || p > kRoot) return;  // parents always sit above their children
    w = ++nodes_[static_cast<std::size_t>(p)].weight;
    n = p;
  }
}

void CodeTree::add(std::uint32_t value) {
  const std::uint32_t leafCode = kLeafBit | value;
  if (free_ == 0) {
    // No room: the lightest leaf other than the escape leaf gives up its place.
    const int t = nodes_[0].code == (kLeafBit | kEscape) ? 1 : 0;
    const std::uint32_t oldValue = nodes_[static_cast<std::size_t>(t)].code & ~kLeafBit;
    if (oldValue < 256 && leafOf_[oldValue] == t) leafOf_[oldValue] = -1;
    setCode(t, leafCode);
    return;
  }
  if (empty()) {
    nodes_[510].weight = 1;
    nodes_[511].weight = 1;
    setCode(510, leafCode);
    setCode(511, kLeafBit | kEscape);
    nodes_[kRoot].weight = 2;
    setCode(kRoot, 510);
    free_ = 510;
    return;
  }
  const int b = free_;
  const auto bi = static_cast<std::size_t>(b);
  const std::uint16_t oldWeight = nodes_[bi].weight;
  const std::uint32_t oldCode = nodes_[bi].code;
  nodes_[bi - 1].weight = oldWeight;
  setCode(b - 1, oldCode);
  nodes_[bi - 2].weight = 1;
  setCode(b - 2, leafCode);
  nodes_[bi].weight = static_cast<std::uint16_t>(oldWeight + 1);
  setCode(b, static_cast<std::uint32_t>(b - 2));  // also makes b the parent of b-2 and b-1
  free_ = b - 2;
  carryUp(b, nodes_[bi].weight);
}

void CodeTree::rebuild() {
  // Halve the leaves and pack them, in index order, into the top positions.
  std::array<std::uint16_t, kNodes> leafWeight;
  std::array<std::uint32_t, kNodes> leafCode;
  int count = 0;
  for (int i = free_; i < kRoot; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (nodes_[k].code & kLeafBit) {
      leafWeight[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>((nodes_[k].weight + 1) / 2);
      leafCode[static_cast<std::size_t>(count)] = nodes_[k].code;
      ++count;
    }
  }
  if (count < 2) return;
  int s = kNodes - count;  // start of the list of nodes still to be joined; it ends at the root
  for (int k = 0; k < count; ++k) {
    nodes_[static_cast<std::size_t>(s + k)].weight = leafWeight[static_cast<std::size_t>(k)];
    nodes_[static_cast<std::size_t>(s + k)].code = leafCode[static_cast<std::size_t>(k)];
  }

  // Join the two lightest nodes of the list, place them for good at i and i+1, and put their
  // parent back into the list in weight order (before nodes of equal weight).
  int i = kNodes + 1 - 2 * count;
  free_ = i;
  for (;;) {
    const auto si = static_cast<std::size_t>(s);
    const std::uint16_t wa = nodes_[si].weight, wb = nodes_[si + 1].weight;
    const std::uint32_t ca = nodes_[si].code, cb = nodes_[si + 1].code;
    nodes_[static_cast<std::size_t>(i)].weight = wa;
    setCode(i, ca);
    nodes_[static_cast<std::size_t>(i + 1)].weight = wb;
    setCode(i + 1, cb);
    const std::uint16_t w = static_cast<std::uint16_t>(wa + wb);
    if (s + 1 == kRoot) {
      nodes_[kRoot].weight = w;
      nodes_[kRoot].parent = kNoParent;
      nodes_[kRoot].code = static_cast<std::uint32_t>(i);
      nodes_[static_cast<std::size_t>(i)].parent = kRoot;
      nodes_[static_cast<std::size_t>(i + 1)].parent = kRoot;
      return;
    }
    s += 2;
    int pos = s;
    while (pos <= kRoot && nodes_[static_cast<std::size_t>(pos)].weight < w) ++pos;
    for (int k = s; k < pos; ++k) {
      nodes_[static_cast<std::size_t>(k - 1)].weight = nodes_[static_cast<std::size_t>(k)].weight;
      nodes_[static_cast<std::size_t>(k - 1)].code = nodes_[static_cast<std::size_t>(k)].code;
    }
    nodes_[static_cast<std::size_t>(pos - 1)].weight = w;
    nodes_[static_cast<std::size_t>(pos - 1)].code = static_cast<std::uint32_t>(i);
    s -= 1;
    i += 2;
  }
}

}  // namespace pendulum::media
