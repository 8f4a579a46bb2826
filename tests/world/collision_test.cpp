#include "world/collision.h"

#include <gtest/gtest.h>

#include <random>

#include "world/geometry.h"
#include "world/object_fixture.h"
#include "support/game_fixture.h"

namespace pendulum {
namespace {

using testing::ObjectWorld;
using testing::TempGameFolder;
constexpr auto SC = ObjectCategory::SC;
constexpr auto IT = ObjectCategory::IT;
constexpr auto MO = ObjectCategory::MO;
constexpr auto EC = ObjectCategory::EC;

// A rectangle object: corners (l, t) and (r, b) in pixels around its position.
CGameObject box(std::int32_t x, std::int32_t y, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                std::int16_t solid = 0) {
  CGameObject o;
  o.shapeKind = 1;
  o.corners = {ObjectPoint{l, t}, ObjectPoint{r, t}, ObjectPoint{r, b}, ObjectPoint{l, b}};
  o.previousX = o.currentX = x * 256;
  o.previousY = o.currentY = y * 256;
  o.solidSides = solid;
  return o;
}
void moveTo(CGameObject& o, std::int32_t x, std::int32_t y) {
  o.currentX = x * 256;
  o.currentY = y * 256;
}

TEST(TestObjects, OverlapCountsTouchingEdges) {
  ContactSegment sa, sb;
  CGameObject a = box(0, 0, -10, -10, 10, 10);
  struct Case {
    std::int32_t x, y;
    bool contact;
  } cases[] = {{20, 0, true}, {21, 0, false}, {-20, 0, true}, {0, 20, true}, {0, -21, false}, {20, 20, true}};
  for (const Case& c : cases) {
    CGameObject b = box(c.x, c.y, -10, -10, 10, 10);
    EXPECT_EQ(testObjects(a, b, true, true, sa, sb), c.contact) << c.x << "," << c.y;
  }
  CGameObject other = box(0, 0, -10, -10, 10, 10);
  other.shapeKind = 2;
  EXPECT_FALSE(testObjects(a, other, true, true, sa, sb));
}

TEST(TestObjects, SegmentsBySideOrder) {
  // o (told, a) meets p (b): o's previous rectangle lies on one side of p's; both end overlapping.
  struct Case {
    const char* name;
    std::int32_t px, py;  // where o was, relative to p at (100, 100); o ends at p's position
    std::int16_t solid;
    ContactSegment expected;  // pixels
  } cases[] = {
      // o came from below: its top edge, left to right, over the shared width.
      {"from below, top side", 5, 30, 0x8, {95, 115, 110, 115}},
      {"from below without the bit", 5, 30, 0x7, {}},
      // From the right: on o's right edge, top to bottom.
      {"from the right, left side", 30, 3, 0x1, {140, 90, 140, 108}},
      // From above: o's bottom edge, right to left.
      {"from above, bottom side", 5, -30, 0x4, {110, 75, 95, 75}},
      // From the left: o's left edge, bottom to top.
      {"from the left, right side", -30, 3, 0x2, {60, 108, 60, 90}},
      // Diagonal from above-left: order 3 (bottom) wins over order 4 (right side).
      {"diagonal, both bits", -30, -30, 0x4 | 0x2, {80, 75, 90, 75}},
      {"diagonal, right side only", -30, -30, 0x2, {60, 75, 60, 90}},
      {"already overlapping", 2, 2, 0xF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGameObject p = box(100, 100, -10, -10, 10, 10);
    CGameObject o = box(100 + c.px, 100 + c.py, -10, -15, 10, 5, c.solid);
    moveTo(o, 100, 100);
    ContactSegment so, sp;
    ASSERT_TRUE(testObjects(o, p, true, false, so, sp));
    const ContactSegment want{c.expected.x0 * 256, c.expected.y0 * 256, c.expected.x1 * 256, c.expected.y1 * 256};
    EXPECT_EQ(so, want);
    EXPECT_EQ(sp, ContactSegment{}) << "the untold side gets no segment";
  }
}

TEST(TestObjects, BothSidesGetTheirSegments) {
  // A player falls onto a chip whose top is solid: the chip's segment runs left to right along
  // its top, the player's along its bottom (when its own bottom side is solid).
  CGameObject chip = box(100, 100, -16, -16, 16, 16, 0x8);
  CGameObject player = box(100, 70, -8, -12, 8, 12, 0x4);
  moveTo(player, 104, 76);
  ContactSegment sc, sp;
  ASSERT_TRUE(testObjects(chip, player, true, true, sc, sp));
  EXPECT_EQ(sc, (ContactSegment{92 * 256, 84 * 256, 108 * 256, 84 * 256}));
  EXPECT_EQ(sp, (ContactSegment{108 * 256, 82 * 256, 92 * 256, 82 * 256}));
}

TEST(TestObjects, Attraction) {
  ContactSegment sa, sb;
  // a attracts within 100 pixels with strength R0 = 500000, capped at R1 = 300.
  CGameObject a = box(0, 0, -1, -1, 1, 1);
  a.attracts = 1;
  a.attractionRadius = 100;
  a.registers[0] = 500000;
  a.registers[1] = 300;
  struct Case {
    std::int32_t x, y;
    bool told, attractable;
    geometry::Vector impulse;
  } cases[] = {
      {50, 0, true, true, geometry::polar(500000 / 2500, 256)},  // no overlap, within the radius
      {10, 0, true, true, geometry::polar(300, 256)},            // capped at R1
      {0, 0, true, true, geometry::polar(300, 0)},               // distance 0: the divisor is 1
      {100, 0, true, true, {0, 0}},                              // the radius is exclusive
      {50, 0, false, true, {0, 0}},                              // a is not told
      {50, 0, true, false, {0, 0}},                              // b not attractable
  };
  for (const Case& c : cases) {
    CGameObject b = box(c.x, c.y, -1, -1, 1, 1);
    b.attractable = c.attractable;
    testObjects(a, b, c.told, false, sa, sb);
    EXPECT_EQ((geometry::Vector{b.impulseX, b.impulseY}), c.impulse) << c.x;
    EXPECT_EQ(a.impulseX, 0);
  }
  // The other way round: b attracts a when b is told.
  CGameObject b = a;
  b.registers[1] = 1000;
  CGameObject pulled = box(0, 30, -1, -1, 1, 1);
  pulled.attractable = 1;
  testObjects(pulled, b, false, true, sa, sb);
  EXPECT_EQ((geometry::Vector{pulled.impulseX, pulled.impulseY}), geometry::polar(500000 / 900, 384));
}

TEST(ContactPass, ItemsAreOnlyPulledInThePlayerPair) {
  TempGameFolder g;
  ObjectWorld w;
  for (ObjectCategory c : {SC, IT}) {
    ObjectType& t = w.type(c, 0);
    t.shapeKind = 1;
    t.cornerX = {-8, 8, 8, -8};
    t.cornerY = {-8, -8, 8, 8};
  }
  CGameObject& player = w.create(SC, 0, 300, 5000);
  player.attracts = 1;
  player.attractionRadius = 60;
  player.registers = {160000, 50};  // 160000 / 10² = 1600, capped at 50
  CGameObject& item = w.create(IT, 0, 300, 5010);
  item.attractable = 1;
  item.reactionTable[0] = 4;
  item.attack = 100;
  for (CObjectManager& m : w.world.objectManagers) m.UpdateVisibility();
  contactPass(w.world);
  EXPECT_EQ(item.velocityY, -50) << "pulled up towards the player (the impulse became velocity)";
  EXPECT_EQ(item.life, 0) << "the player is told: it picked the item up";
  EXPECT_EQ(player.life, 1) << "the item is not told: its damage bit does nothing";
}

TEST(ContactPass, APlayerLandsOnAChip) {
  TempGameFolder g;
  ObjectWorld w;
  ObjectType& chip = w.type(MO, 0);
  chip.shapeKind = 1;
  chip.cornerX = {-16, 16, 16, -16};
  chip.cornerY = {-16, -16, 16, 16};
  chip.solidSides = 0x8;
  chip.reactionTable[0] = 2;
  ObjectType& body = w.type(SC, 0);
  body.shapeKind = 1;
  body.cornerX = {-8, 8, 8, -8};
  body.cornerY = {-12, -12, 12, 12};
  body.gravity = 8;
  w.create(MO, 0, 300, 5000);
  CGameObject& player = w.create(SC, 0, 300, 4970);
  player.velocityY = 256 * 4;
  for (int tick = 0; tick < 3; ++tick) {
    for (CObjectManager& m : w.world.objectManagers) m.UpdateVisibility();
    for (CObjectManager& m : w.world.objectManagers) m.UpdateAll();
    contactPass(w.world);
  }
  // It came down onto the chip's top: blocked downwards and standing.
  EXPECT_EQ(player.blockedDown, 1);
  EXPECT_EQ(player.onGround, 1);
  EXPECT_EQ(player.previousY >> 8, 4970) << "held on the chip every tick";
  EXPECT_EQ(player.velocityY, 256 * 4 + 2) << "gravity while falling, none once standing";
}

// Records every contact; may move the two objects, as a hit block can, pseudo-randomly but the
// same way in both runs.
struct Recorder {
  struct Call {
    int a, b;
    ContactSegment sa, sb;
    std::int16_t aImpulseX, bImpulseX;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  std::uint32_t salt = 0;
  int moves = 0;

  static void handle(void* self, CGameObject& a, CGameObject& b, bool, bool, const ContactSegment& sa,
                     const ContactSegment& sb) {
    auto& r = *static_cast<Recorder*>(self);
    r.calls.push_back({a.index, b.index, sa, sb, a.impulseX, b.impulseX});
    const std::uint32_t h = (static_cast<std::uint32_t>(a.index) * 2654435761u) ^
                            (static_cast<std::uint32_t>(b.index) * 40503u) ^ r.salt;
    if (h % 7 == 0) {
      a.currentX += static_cast<std::int32_t>(h % 97) * 256 - 48 * 256;
      ++r.moves;
    }
    if (h % 11 == 0) {
      b.currentY += static_cast<std::int32_t>(h % 89) * 256 - 44 * 256;
      ++r.moves;
    }
  }
};

// The area populate scatters positions over: over and around the window, or a small patch of it.
// far: some objects are placed far beyond the safe range.
struct Spread {
  int x0, x1, y0, y1;
  bool far;
};
constexpr Spread kWindow{-20, 620, 4850, 5150, true};
constexpr Spread kPatch{280, 330, 4980, 5020, false};
constexpr Spread kPatchAndFar{280, 330, 4980, 5020, true};

// Scatters rectangles of many sizes (some attracting) over `spread`.
void populate(ObjectWorld& w, ObjectCategory c, int n, std::mt19937& rng, const Spread& spread = kWindow) {
  std::uniform_int_distribution<int> x(spread.x0, spread.x1), y(spread.y0, spread.y1), size(1, 40), pick(0, 19);
  for (int i = 0; i < n; ++i) {
    CGameObject& o = w.create(c, 0, x(rng), y(rng));
    const int kind = pick(rng);
    o.shapeKind = kind == 0 ? 0 : 1;
    o.corners = {ObjectPoint{-size(rng), -size(rng)}, ObjectPoint{}, ObjectPoint{size(rng), size(rng)}, ObjectPoint{}};
    if (kind == 1) o.corners[0].x = 30;  // inverted rectangle
    if (kind == 2) o.corners = {ObjectPoint{5, 5}, ObjectPoint{}, ObjectPoint{20, 25}, ObjectPoint{}};  // off the position
    o.previousX = o.currentX + (size(rng) - 20) * 256;
    o.previousY = o.currentY + (size(rng) - 20) * 256;
    o.solidSides = static_cast<std::int16_t>(pick(rng) % 16);
    o.attracts = kind == 3 || kind == 4;
    o.attractionRadius = kind == 4 ? 400 : size(rng) * 2;
    o.attractable = kind % 2;
    o.registers[0] = 100000;
    o.registers[1] = 200;
    if (kind == 5) o.alive = 0;
    if (kind == 6 && spread.far) o.currentX = 0x7FFFFF00;  // far beyond the safe range
  }
}

TEST(ContactPass, BroadPhaseCallsInTheOrderOfTheFullDoubleLoop) {
  TempGameFolder g;
  std::size_t totalCalls = 0;
  int totalMoves = 0;
  for (int seed = 0; seed < 45; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    std::uniform_int_distribution<int> count(1, 120);
    const int na = seed < 2 ? 5 : count(rng), nb = seed < 2 ? 6 : count(rng);
    const bool tellA = seed % 3 != 2, tellB = seed % 3 != 1;
    // From seed 30 on, B crowds a small patch: most of A lies outside everything B covers.
    const Spread& spreadB = seed < 30 ? kWindow : seed < 40 ? kPatch : kPatchAndFar;
    ObjectWorld naive(128), broad(128);
    std::mt19937 r1(static_cast<std::uint32_t>(seed * 7 + 1)), r2 = r1;
    populate(naive, MO, na, r1);
    populate(naive, EC, nb, r1, spreadB);
    populate(broad, MO, na, r2);
    populate(broad, EC, nb, r2, spreadB);
    for (ObjectWorld* w : {&naive, &broad})
      for (ObjectCategory c : {MO, EC})
        for (CGameObject& o : (*w)[c]) o.inside = o.inUse && (o.index % 9 != 4);

    Recorder expected{{}, static_cast<std::uint32_t>(seed)}, got{{}, static_cast<std::uint32_t>(seed)};
    // The definition: every a in slot order against every b in slot order.
    for (CGameObject& a : naive[MO]) {
      if (!a.alive || !a.inside) continue;
      for (CGameObject& b : naive[EC]) {
        if (!b.alive || !b.inside) continue;
        ContactSegment sa, sb;
        if (testObjects(a, b, tellA, tellB, sa, sb)) Recorder::handle(&expected, a, b, tellA, tellB, sa, sb);
      }
    }
    ContactPass pass;
    pass.testCategoryPair(broad[MO], broad[EC], tellA, tellB, &Recorder::handle, &got);

    EXPECT_EQ(got.calls.size(), expected.calls.size());
    totalCalls += got.calls.size();
    totalMoves += got.moves;
    EXPECT_TRUE(got.calls == expected.calls);
    for (ObjectCategory c : {MO, EC})
      for (int i = 0; i < 128; ++i) {
        const CGameObject& x = *naive[c].object(i);
        const CGameObject& y = *broad[c].object(i);
        ASSERT_EQ(x.impulseX, y.impulseX) << "slot " << i;
        ASSERT_EQ(x.impulseY, y.impulseY) << "slot " << i;
        ASSERT_EQ(x.currentX, y.currentX) << "slot " << i;
        ASSERT_EQ(x.currentY, y.currentY) << "slot " << i;
      }
  }
  // The scenes are dense enough to exercise contacts and moves between them.
  EXPECT_GT(totalCalls, 1000u);
  EXPECT_GT(totalMoves, 200);
}

}  // namespace
}  // namespace pendulum
