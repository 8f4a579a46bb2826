#include "world/collision.h"

#include <algorithm>

#include "world/geometry.h"
#include "world/world.h"
#include "util/arith.h"

namespace pendulum {

using arith::add32;
using arith::mul32;
using arith::sub32;
using arith::trunc16;

namespace {

constexpr std::array<ObjectCategory, kObjectCategoryCount> kPassOrder{
    ObjectCategory::EC, ObjectCategory::EB, ObjectCategory::EA, ObjectCategory::SC,
    ObjectCategory::SB, ObjectCategory::MO, ObjectCategory::IT, ObjectCategory::EF};

struct Rect {
  std::int32_t left, top, right, bottom;
};

Rect rectAt(const CGameObject& o, std::int32_t x, std::int32_t y) {
  return {add32(x, mul32(o.corners[0].x, 256)), add32(y, mul32(o.corners[0].y, 256)),
          add32(x, mul32(o.corners[2].x, 256)), add32(y, mul32(o.corners[2].y, 256))};
}

// `attractor` pulls `pulled` towards itself when `pulled` lies within its radius.
void attract(const CGameObject& attractor, CGameObject& pulled, std::int32_t d) {
  if (!(attractor.attractionRadius > d)) return;
  const std::int32_t angle = geometry::direction(sub32(attractor.currentX, pulled.currentX),
                                                 sub32(attractor.currentY, pulled.currentY));
  std::int32_t force = arith::div32(attractor.registers[0], std::max(mul32(d, d), 1));
  if (force > attractor.registers[1]) force = attractor.registers[1];
  const geometry::Vector p = geometry::polar(force, angle);
  pulled.impulseX = trunc16(pulled.impulseX + trunc16(p.x));
  pulled.impulseY = trunc16(pulled.impulseY + trunc16(p.y));
}

// The segment of `o` meeting `p`, from their previous-position rectangles.
ContactSegment segmentOf(const CGameObject& o, const Rect& r, const Rect& other) {
  const std::int32_t sides = o.solidSides;
  if (r.top > other.bottom && (sides & 0x8))
    return {std::max(r.left, other.left), r.top, std::min(r.right, other.right), r.top};
  if (r.left > other.right && (sides & 0x1))
    return {r.right, std::max(r.top, other.top), r.right, std::min(r.bottom, other.bottom)};
  if (r.bottom < other.top && (sides & 0x4))
    return {std::min(r.right, other.right), r.bottom, std::max(r.left, other.left), r.bottom};
  if (r.right < other.left && (sides & 0x2))
    return {r.left, std::min(r.bottom, other.bottom), r.left, std::max(r.top, other.top)};
  return {};
}

void hitBoth(void*, CGameObject& a, CGameObject& b, bool tellA, bool tellB, const ContactSegment& segA,
             const ContactSegment& segB) {
  if (tellA) a.Hit(b, segA);
  if (tellB) b.Hit(a, segB);
}

bool participates(const CGameObject& o) { return o.alive && o.inside; }

// Positions beyond this (24.8) could wrap in the rectangle and distance arithmetic; such objects
// are tested against everything.
constexpr std::int64_t kSafeRange = std::int64_t{1} << 29;
bool safe(const CGameObject& o) {
  return o.currentX > -kSafeRange && o.currentX < kSafeRange && o.currentY > -kSafeRange &&
         o.currentY < kSafeRange;
}

bool meets(const ContactPass::Box& p, const ContactPass::Box& q) {
  return p.right >= q.left && p.left <= q.right && p.bottom >= q.top && p.top <= q.bottom;
}

constexpr std::int64_t kMinCell = 16 * 256;
constexpr std::int64_t kMaxGrid = 128;
constexpr std::int32_t kMaxSpan = 3;

}  // namespace

const std::array<CategoryPair, 13> kContactPairs{{
    {ObjectCategory::SC, ObjectCategory::IT, true, false},
    {ObjectCategory::EA, ObjectCategory::SB, true, false},
    {ObjectCategory::EA, ObjectCategory::SC, true, false},
    {ObjectCategory::EB, ObjectCategory::SB, true, true},
    {ObjectCategory::EB, ObjectCategory::SC, true, true},
    {ObjectCategory::EC, ObjectCategory::SB, true, true},
    {ObjectCategory::EC, ObjectCategory::SC, true, false},
    {ObjectCategory::MO, ObjectCategory::EA, true, true},
    {ObjectCategory::MO, ObjectCategory::EB, true, false},
    {ObjectCategory::MO, ObjectCategory::EC, true, false},
    {ObjectCategory::MO, ObjectCategory::IT, true, false},
    {ObjectCategory::MO, ObjectCategory::SB, true, true},
    {ObjectCategory::MO, ObjectCategory::SC, true, false},
}};

bool testObjects(CGameObject& a, CGameObject& b, bool tellA, bool tellB, ContactSegment& segmentA,
                 ContactSegment& segmentB) {
  if (a.shapeKind != 1 || b.shapeKind != 1) return false;

  const bool pullB = tellA && a.attracts && b.attractable;
  const bool pullA = tellB && b.attracts && a.attractable;
  if (pullB || pullA) {
    const std::int32_t d = geometry::distance(sub32(a.currentX, b.currentX), sub32(a.currentY, b.currentY));
    if (pullB) attract(a, b, d);
    if (pullA) attract(b, a, d);
  }

  const Rect ra = rectAt(a, a.currentX, a.currentY);
  const Rect rb = rectAt(b, b.currentX, b.currentY);
  if (ra.right < rb.left || ra.left > rb.right || ra.bottom < rb.top || ra.top > rb.bottom) return false;

  const Rect pa = rectAt(a, a.previousX, a.previousY);
  const Rect pb = rectAt(b, b.previousX, b.previousY);
  if (tellA) segmentA = segmentOf(a, pa, pb);
  if (tellB) segmentB = segmentOf(b, pb, pa);
  return true;
}

void ContactPass::run(World& world) {
  for (ObjectCategory c : kPassOrder) world.objectManager(c).BeginContacts();
  for (const CategoryPair& p : kContactPairs)
    testCategoryPair(world.objectManager(p.a), world.objectManager(p.b), p.tellA, p.tellB);
  for (ObjectCategory c : kPassOrder) world.objectManager(c).EndTicks();
}

void ContactPass::testCategoryPair(CObjectManager& a, CObjectManager& b, bool tellA, bool tellB) {
  testCategoryPair(a, b, tellA, tellB, &hitBoth, nullptr);
}

bool ContactPass::boxOf(const CGameObject& o, bool attractionReach, Box& out) {
  if (!safe(o)) return false;
  const Rect r = rectAt(o, o.currentX, o.currentY);
  out.left = std::min({std::int64_t{r.left}, std::int64_t{r.right}, std::int64_t{o.currentX}});
  out.right = std::max({std::int64_t{r.left}, std::int64_t{r.right}, std::int64_t{o.currentX}});
  out.top = std::min({std::int64_t{r.top}, std::int64_t{r.bottom}, std::int64_t{o.currentY}});
  out.bottom = std::max({std::int64_t{r.top}, std::int64_t{r.bottom}, std::int64_t{o.currentY}});
  if (attractionReach && o.attracts && o.attractionRadius > 0) {
    const std::int64_t reach = std::int64_t{o.attractionRadius} * 256;
    out.left = std::min(out.left, o.currentX - reach);
    out.right = std::max(out.right, o.currentX + reach);
    out.top = std::min(out.top, o.currentY - reach);
    out.bottom = std::max(out.bottom, o.currentY + reach);
  }
  return true;
}

std::int32_t ContactPass::cellX(std::int64_t v) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>((v - originX_) >> shift_, 0, nx_ - 1));
}
std::int32_t ContactPass::cellY(std::int64_t v) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>((v - originY_) >> shift_, 0, ny_ - 1));
}

// The participants of `m` (alive, inside, rectangles) in slot order with their boxes; those
// outside the safe range get an infinite box and, when `unsafe` is given, are listed there.
void ContactPass::collect(CObjectManager& m, bool tell, std::vector<Entry>& out, std::vector<std::int32_t>* unsafe) {
  out.clear();
  for (const CGameObject& o : m) {
    if (!participates(o) || o.shapeKind != 1) continue;
    Entry e{o.index, {}};
    if (!boxOf(o, tell, e.box)) {
      e.box = kEverywhere;
      if (unsafe != nullptr) unsafe->push_back(static_cast<std::int32_t>(out.size()));
    }
    out.push_back(e);
  }
}

void ContactPass::build(CObjectManager& b, bool tellB) {
  big_.clear();
  collect(b, tellB, entries_, &big_);
  buildGrid();
}

void ContactPass::buildGrid() {
  // Bounds and average size of the entries the grid holds.
  std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0, sumW = 0, sumH = 0, n = 0;
  for (const Entry& e : entries_) {
    if (e.box.left == INT64_MIN) continue;
    if (n == 0) {
      minX = e.box.left, maxX = e.box.right, minY = e.box.top, maxY = e.box.bottom;
    } else {
      minX = std::min(minX, e.box.left), maxX = std::max(maxX, e.box.right);
      minY = std::min(minY, e.box.top), maxY = std::max(maxY, e.box.bottom);
    }
    sumW += e.box.right - e.box.left + 1;
    sumH += e.box.bottom - e.box.top + 1;
    ++n;
  }
  // Square cells of a power of two, about twice the average entry, at most kMaxGrid a side.
  const std::int64_t target = n > 0 ? std::max({kMinCell, 2 * sumW / n, 2 * sumH / n}) : kMinCell;
  shift_ = 0;
  while ((std::int64_t{1} << shift_) < target) ++shift_;
  while (((maxX - minX) >> shift_) >= kMaxGrid || ((maxY - minY) >> shift_) >= kMaxGrid) ++shift_;
  originX_ = minX;
  originY_ = minY;
  // A query box outside these bounds meets no entry of the grid.
  bounds_ = n > 0 ? Box{minX, minY, maxX, maxY} : Box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  nx_ = static_cast<std::int32_t>(((maxX - minX) >> shift_) + 1);
  ny_ = static_cast<std::int32_t>(((maxY - minY) >> shift_) + 1);

  // Each entry goes into the one cell of its top-left corner; a query looks as far left and up
  // as the widest and tallest entry reaches. Entries reaching over more cells are tested by
  // every query instead, so that one large box does not widen every search.
  const std::size_t cellCount = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  cellStart_.assign(cellCount + 1, 0);
  spanX_ = spanY_ = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Box& bx = entries_[i].box;
    if (bx.left == INT64_MIN) continue;
    const std::int32_t x0 = cellX(bx.left), y0 = cellY(bx.top);
    const std::int32_t sx = cellX(bx.right) - x0, sy = cellY(bx.bottom) - y0;
    if (sx > kMaxSpan || sy > kMaxSpan) {
      big_.push_back(static_cast<std::int32_t>(i));
      continue;
    }
    spanX_ = std::max(spanX_, sx);
    spanY_ = std::max(spanY_, sy);
    ++cellStart_[static_cast<std::size_t>(y0) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x0) + 1];
  }
  for (std::size_t c = 1; c <= cellCount; ++c) cellStart_[c] += cellStart_[c - 1];
  cells_.resize(static_cast<std::size_t>(cellStart_[cellCount]));
  // Filled in slot order, so each cell lists its entries by ascending slot.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Box& bx = entries_[i].box;
    if (bx.left == INT64_MIN) continue;
    const std::int32_t x0 = cellX(bx.left), y0 = cellY(bx.top);
    if (cellX(bx.right) - x0 > kMaxSpan || cellY(bx.bottom) - y0 > kMaxSpan) continue;
    const std::size_t c = static_cast<std::size_t>(y0) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x0);
    cells_[static_cast<std::size_t>(cellStart_[c]++)] = static_cast<std::int32_t>(i);
  }
  for (std::size_t c = cellCount; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;
  std::sort(big_.begin(), big_.end());
}

void ContactPass::query(const CGameObject& a, bool tellA, std::int32_t afterSlot) {
  Box q;
  if (!boxOf(a, tellA, q)) q = kEverywhere;
  query(q, afterSlot);
}

void ContactPass::query(const Box& q, std::int32_t afterSlot) {
  candidates_.clear();
  auto take = [&](std::int32_t i) {
    const Entry& e = entries_[static_cast<std::size_t>(i)];
    if (e.slot > afterSlot && e.box.right >= q.left && e.box.left <= q.right && e.box.bottom >= q.top &&
        e.box.top <= q.bottom)
      candidates_.push_back(i);
  };
  if (q.left == INT64_MIN) {  // an object outside the safe range: everything
    for (std::size_t i = 0; i < entries_.size(); ++i) take(static_cast<std::int32_t>(i));
    return;
  }
  for (std::int32_t i : big_) take(i);
  if (!meets(q, bounds_)) return;
  const std::size_t fromBig = candidates_.size();
  const std::int32_t x0 = std::max(0, cellX(q.left) - spanX_), x1 = cellX(q.right);
  const std::int32_t y0 = std::max(0, cellY(q.top) - spanY_), y1 = cellY(q.bottom);
  int sources = fromBig > 0 ? 1 : 0;
  for (std::int32_t y = y0; y <= y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(nx_);
    for (std::int32_t x = x0; x <= x1; ++x) {
      const std::size_t c = row + static_cast<std::size_t>(x);
      const std::size_t before = candidates_.size();
      for (std::int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) take(cells_[static_cast<std::size_t>(k)]);
      if (candidates_.size() != before) ++sources;
    }
  }
  // Every cell lists its entries in slot order; only candidates from several lists need sorting.
  if (sources > 1) std::sort(candidates_.begin(), candidates_.end());
}

void ContactPass::testCategoryPair(CObjectManager& a, CObjectManager& b, bool tellA, bool tellB,
                                   ContactHandler handler, void* context) {
  big_.clear();
  collect(b, tellB, entries_, &big_);
  const auto countB = static_cast<std::int64_t>(entries_.size());
  if (countB == 0) return;
  collect(a, tellA, aEntries_, nullptr);
  if (aEntries_.empty()) return;

  ContactSegment segA, segB;
  if (static_cast<std::int64_t>(aEntries_.size()) * countB <= kBroadPhaseThreshold) {
    for (const Entry& ea : aEntries_) {
      CGameObject& oa = *a.object(ea.slot);
      for (CGameObject& ob : b) {
        if (!participates(ob)) continue;
        segA = segB = ContactSegment{};
        if (testObjects(oa, ob, tellA, tellB, segA, segB)) handler(context, oa, ob, tellA, tellB, segA, segB);
      }
    }
    return;
  }

  // Broad phase: B's participants in a grid of their reach. A pair whose boxes do not meet can
  // neither touch nor attract, so testing only the others, in slot order, gives the same calls
  // as the full double loop. A contact may move its two objects (hit blocks can): a moved b is
  // entered again before the next a, and a moved a asks again for the b's after the current one.
  // The boxes of A are those collect gave: nothing moves an object of A before its own turn.
  buildGrid();
  bool stale = false;
  for (const Entry& ea : aEntries_) {
    if (stale) {
      build(b, tellB);
      stale = false;
    }
    if (big_.empty() && !meets(ea.box, bounds_)) continue;  // no candidate; the object stays untouched
    CGameObject& oa = *a.object(ea.slot);
    query(ea.box, -1);
    for (std::size_t k = 0; k < candidates_.size(); ++k) {
      CGameObject& ob = *b.object(entries_[static_cast<std::size_t>(candidates_[k])].slot);
      const std::int32_t ax = oa.currentX, ay = oa.currentY, bx = ob.currentX, by = ob.currentY;
      segA = segB = ContactSegment{};
      if (!testObjects(oa, ob, tellA, tellB, segA, segB)) continue;
      handler(context, oa, ob, tellA, tellB, segA, segB);
      if (ob.currentX != bx || ob.currentY != by) stale = true;
      if (oa.currentX != ax || oa.currentY != ay) {
        query(oa, tellA, ob.index);
        k = static_cast<std::size_t>(-1);  // the loop's ++k starts the new list at 0
      }
    }
  }
}

void contactPass(World& world) {
  static ContactPass pass;
  pass.run(world);
}

}  // namespace pendulum
