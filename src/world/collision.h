#pragma once
// The contact pass: objects of one category are tested against objects of another, for a fixed
// list of category pairs. A test can attract (an object pulling another within its radius) and
// report a contact (overlapping rectangles), which runs the told objects' Hit with a segment
// along the edge where the contact happened.
#include <array>
#include <cstdint>
#include <vector>

#include "world/game_object.h"
#include "world/object_manager.h"

namespace pendulum {

// Tests `a` against `b` at their current positions: applies attraction, and on contact fills
// the segment of each told side (from the previous positions) and returns true.
bool testObjects(CGameObject& a, CGameObject& b, bool tellA, bool tellB, ContactSegment& segmentA,
                 ContactSegment& segmentB);

struct CategoryPair {
  ObjectCategory a, b;
  bool tellA, tellB;
};
// The pairs in the order they are tested.
extern const std::array<CategoryPair, 13> kContactPairs;

class ContactPass {
 public:
  // Receives every contact of a pair, in order.
  using ContactHandler = void (*)(void* context, CGameObject& a, CGameObject& b, bool tellA, bool tellB,
                                  const ContactSegment& segmentA, const ContactSegment& segmentB);

  // BeginContacts of every manager, every pair, EndTicks of every manager.
  void run(World& world);

  // Tests every alive, inside object of `a` against every alive, inside object of `b`, and
  // calls a's Hit (when tellA) and then b's Hit (when tellB) for each contact.
  void testCategoryPair(CObjectManager& a, CObjectManager& b, bool tellA, bool tellB);
  // The same with the contacts handed to `handler`. The handler may move the two objects it is
  // given (their scripts' hit blocks can); nothing else may move during the pair.
  void testCategoryPair(CObjectManager& a, CObjectManager& b, bool tellA, bool tellB, ContactHandler handler,
                        void* context);

  // Pairs with at most this many object combinations skip the broad phase.
  static constexpr std::int64_t kBroadPhaseThreshold = 64;

  // Edges included; an object outside the safe range has kEverywhere.
  struct Box {
    std::int64_t left, top, right, bottom;
  };
  static constexpr Box kEverywhere{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};

 private:
  struct Entry {
    std::int32_t slot;
    Box box;
  };

  // The box around everything of `o` a test can reach; false when `o` lies outside the range
  // the grid handles (it is then tested against everything).
  static bool boxOf(const CGameObject& o, bool attractionReach, Box& out);
  void collect(CObjectManager& m, bool tell, std::vector<Entry>& out, std::vector<std::int32_t>* unsafe);
  // Collects B's participants and builds the grid of them.
  void build(CObjectManager& b, bool tellB);
  // The grid of the entries collected (with big_ listing the unsafe ones).
  void buildGrid();
  // Candidates of B (indices into entries_) that may interact with `a`, with slots above
  // `afterSlot`, in slot order.
  void query(const CGameObject& a, bool tellA, std::int32_t afterSlot);
  // The same for a box of A (as boxOf gives it, or kEverywhere).
  void query(const Box& q, std::int32_t afterSlot);
  std::int32_t cellX(std::int64_t v) const;
  std::int32_t cellY(std::int64_t v) const;

  std::vector<Entry> entries_;         // B's participants in slot order
  std::vector<std::int32_t> big_;      // entries tested by every query (too large, or unsafe)
  std::vector<std::int32_t> cellStart_;
  std::vector<std::int32_t> cells_;    // entry indices by the cell of their top-left corner
  std::vector<std::int32_t> candidates_;
  std::vector<Entry> aEntries_;        // A's participants, for the pair being tested
  Box bounds_{};                       // around the grid's entries (empty when there are none)
  std::int64_t originX_ = 0, originY_ = 0;
  int shift_ = 12;                     // cells are 2^shift_ units (24.8) square
  std::int32_t nx_ = 1, ny_ = 1;
  std::int32_t spanX_ = 0, spanY_ = 0;  // the most cells an entry reaches right of and below its corner
};

// The contact pass of a world, with scratch space kept between calls (game thread only).
void contactPass(World& world);

}  // namespace pendulum
