/*
 * Checks what the stage's panel, background and tally put into a draw queue. A request points at
 * its source rectangle inside a DisplayRects table, so the helpers recognise a digit, pip or plate
 * by address and turn the queue back into text and positions. Most tests set values in the shared
 * fixture, call draw, and then pick requests out by image, row or rectangle. Gauge and background
 * rectangles are changed while drawing, so they have to be read after the draw they belong to and
 * before the next one.
 */
#include "stage/stage_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "resource/draw_queue.h"
#include "world/game_object.h"
#include "world/world_context.h"

namespace pendulum {
namespace {

// One queued digit or slash as the tests read it back.
struct Glyph {
  // The position of the request, which tells the reading order, since digits are queued from the
  // lowest upwards.
  std::int32_t x = 0;
  char c = '?';  // '0'-'9', '/' for entry 10
  // The request's key: 255 on the panel and 256 to 259 on the pieces over it.
  std::uint32_t key = 0;
  std::int32_t transparency = 0;
};

// Finds the entry by address, not by its numbers, so a copy of a rectangle does not match. The
// result is -1 for a source outside the set.
template <std::size_t N>
int indexIn(const std::array<SourceRect, N>& set, const std::int32_t* source) {
  for (std::size_t i = 0; i < N; ++i)
    if (set[i].data() == source) return static_cast<int>(i);
  return -1;
}

// The glyphs of `image` on row `y` cut from `set`, in queue order.
template <std::size_t N>
std::vector<Glyph> glyphs(const DrawQueue& queue, std::int32_t image, const std::array<SourceRect, N>& set,
                          std::int32_t y) {
  std::vector<Glyph> out;
  for (const DrawRequest& r : queue.requests()) {
    // Image and row together select one number, as several numbers on the display share a digit
    // set.
    if (r.image != image || r.y != y) continue;
    const int i = indexIn(set, r.source);
    // Other pieces can share the image and row; a source outside the digit set is no glyph and is
    // passed over.
    if (i < 0) continue;
    // Entries past 10, such as the twelfth large digit, read as "?", so one drawn by mistake shows
    // up in the text.
    out.push_back({r.x, i < 10 ? static_cast<char>('0' + i) : i == 10 ? '/' : '?', r.key, r.transparency});
  }
  return out;
}

// The glyphs read left to right.
std::string text(std::vector<Glyph> g) {
  // Works on a copy, so the caller's glyphs stay in queue order. The number 123 is queued as 3, 2,
  // 1 at falling x and reads "123" after the sort.
  std::sort(g.begin(), g.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
  std::string s;
  for (const Glyph& x : g) s += x.c;
  return s;
}

// Keeps the queue order, so an expected list checks the order of drawing as well as the places.
std::vector<std::int32_t> xs(const std::vector<Glyph>& g) {
  std::vector<std::int32_t> out;
  for (const Glyph& x : g) out.push_back(x.x);
  return out;
}

// The requests whose source is `rect` (a rectangle of the stage's table).
std::vector<DrawRequest> using_(const DrawQueue& queue, const SourceRect& rect) {
  // Matches by address as well. An empty result means that the piece was not drawn, and more than
  // one entry that it was drawn repeatedly.
  std::vector<DrawRequest> out;
  for (const DrawRequest& r : queue.requests())
    if (r.source == rect.data()) out.push_back(r);
  return out;
}

// Holds a whole display state that a test changes piece by piece. Members initialise in the order
// of declaration, so ctx has to stand before ps, queue and state, which refer into it, and player
// before state, which keeps its address.
class Display : public ::testing::Test {
 protected:
  Display() {
    ps.newGame();
    // The full life of level 0, shown as 500, so a test that does not deal with life starts from a
    // full gauge.
    player.life = 5000;
  }
  void draw() {
    // Tests draw once per case, and without clearing the queue the requests of earlier cases would
    // be counted again.
    queue.clear();
    drawStageDisplay(queue, rects, state);
  }
  // Small digits are drawn from image 1 and tiny ones from image 2, whatever picture the panel
  // uses.
  std::vector<Glyph> small(std::int32_t y) const { return glyphs(queue, 1, rects.smallDigits, y); }
  std::vector<Glyph> tiny(std::int32_t y) const { return glyphs(queue, 2, rects.tinyDigits, y); }

  WorldContext ctx;
  PlayerStatus& ps = ctx.player;
  CGameObject player;
  DrawQueue queue{ctx.images};
  DisplayRects rects = DisplayRects::build();
  DisplayState state{&ctx.player, &ctx.subWeapons, &player, 0, 1100, 0};
};

TEST(DisplayRects, TableEntries) {
  const DisplayRects r = DisplayRects::build();
  // Rectangles are left, top, right, bottom. Digits lie side by side, so small 3 starts at 3 * 12
  // = 36. Slots lie one below another: plate 3 starts at 52 + 3 * 16 = 100 and small pips of slot
  // 3 at 116 + 3 * 12 = 152. Pip groups step to the right, 10 for the slot's large pips (272 + 2 *
  // 10 = 292) and 2 for its small ones (194 + 2 * 2 = 198).
  const std::vector<std::tuple<const char*, SourceRect, SourceRect>> cases = {
      {"panel", r.panel, {0, 0, 160, 480}},
      {"large 0", r.largeDigits[0], {0, 0, 20, 29}},
      {"large 11", r.largeDigits[11], {220, 0, 240, 29}},
      {"small 3", r.smallDigits[3], {36, 0, 48, 13}},
      {"small slash", r.smallDigits[10], {120, 0, 132, 13}},
      {"tiny 9", r.tinyDigits[9], {54, 0, 60, 11}},
      {"tiny slash", r.tinyDigits[10], {60, 0, 66, 11}},
      {"tiny extra 0", r.tinyExtra[0], {66, 0, 75, 11}},
      {"tiny extra 1", r.tinyExtra[1], {75, 0, 77, 11}},
      {"power pip 2", r.powerPips[2], {292, 36, 302, 47}},
      {"plate 0", r.plates[0], {160, 52, 273, 67}},
      {"plate 3", r.plates[3], {160, 100, 273, 115}},
      {"sub pip 3/2", r.subPips[3][2], {292, 100, 303, 112}},
      {"sub pip 1/0", r.subPips[1][0], {272, 68, 283, 80}},
      {"small plate 2", r.smallPlates[2], {159, 140, 194, 151}},
      {"small pip 1/2", r.smallPips[1][2], {198, 128, 201, 137}},
      {"small pip 3/0", r.smallPips[3][0], {194, 152, 197, 161}},
  };
  for (const auto& [name, got, want] : cases) EXPECT_EQ(got, want) << name;
  // The gauges differ only in their rows; the right edge is set when they are drawn.
  const std::array<std::array<std::int32_t, 3>, 4> rows = {{{160, 0, 3}, {160, 4, 7}, {160, 8, 22}, {160, 23, 35}}};
  for (std::size_t g = 0; g < 4; ++g) {
    EXPECT_EQ(r.gauges[g][0], rows[g][0]) << g;
    EXPECT_EQ(r.gauges[g][1], rows[g][1]) << g;
    EXPECT_EQ(r.gauges[g][3], rows[g][2]) << g;
  }
}

TEST_F(Display, PanelPictureOfTheCharacterBehindEverything) {
  // Characters 0 to 2 use image 19 + 10 * number. Any other number tried gives -1, and the panel
  // is still queued with that image.
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {{0, 19}, {1, 29}, {2, 39}, {3, -1}, {-1, -1}};
  for (const auto& [character, image] : cases) {
    ps.characterNumber = character;
    draw();
    const auto panel = using_(queue, rects.panel);
    ASSERT_EQ(panel.size(), 1u) << character;
    EXPECT_EQ(panel[0].image, image) << character;
    EXPECT_EQ(panel[0].key, 255u);
    EXPECT_EQ(std::tie(panel[0].x, panel[0].y), std::make_tuple(480, 0));
    // The pieces of the panel come from the same picture.
    ASSERT_EQ(using_(queue, rects.plates[0]).size(), 1u);
    EXPECT_EQ(using_(queue, rects.plates[0])[0].image, image) << character;
    EXPECT_EQ(using_(queue, rects.gauges[3])[0].image, image) << character;
  }
}

TEST_F(Display, EveryRequestIsAPlainCopyOfATableRectangle) {
  // These values make the score, combo, pips, distances and time all produce requests, so the loop
  // below looks at more than the bare panel.
  ps.score = 987654, ps.comboCount = 12, ps.comboTime = 700, ps.powerCount = 8;
  ps.slotStock = {6, 3, 2, 1};
  state.remaining = 300;
  state.playTicks = 9999;
  draw();
  // The queue keeps pointers, so a source outside the table, such as a local rectangle, could be
  // gone when the queue is used. The addresses are compared as integers because ordering pointers
  // into unrelated objects has no specified result.
  const auto first = reinterpret_cast<std::uintptr_t>(&rects);
  const auto last = reinterpret_cast<std::uintptr_t>(&rects + 1);
  ASSERT_FALSE(queue.empty());
  for (const DrawRequest& r : queue.requests()) {
    const auto source = reinterpret_cast<std::uintptr_t>(r.source);
    EXPECT_TRUE(source >= first && source < last) << r.x << "," << r.y;
    EXPECT_EQ(std::tie(r.pivotX, r.pivotY), std::make_tuple(0, 0));
    EXPECT_EQ(r.addColour, 0xFFFFFFu);
    EXPECT_EQ(std::tie(r.mirrorV, r.mirrorH, r.angle, r.scaleX, r.scaleY),
              std::make_tuple(0.0, 0.0, 0.0, 1.0, 1.0));
    EXPECT_TRUE(r.key == 255u || r.key == 256u || r.key == 257u || r.key == 258u || r.key == 259u) << r.key;
  }
}

TEST_F(Display, ScoreDigitsFromTheLowestRightToLeft) {
  struct Case {
    std::int32_t score;
    std::string text;
    std::vector<std::int32_t> xs;
  };
  // Digits go left from 612 in steps of 13, so the tenth digit of INT_MAX stands at 612 - 9 * 13 =
  // 495. A score of 0 or less draws no digit at all.
  const std::vector<Case> cases = {
      {0, "", {}},
      {-5, "", {}},
      {7, "7", {612}},
      {12345, "12345", {612, 599, 586, 573, 560}},
      {100, "100", {612, 599, 586}},
      {INT_MAX, "2147483647", {612, 599, 586, 573, 560, 547, 534, 521, 508, 495}},
  };
  for (const Case& c : cases) {
    ps.score = c.score;
    draw();
    const auto g = small(24);
    EXPECT_EQ(text(g), c.text) << c.score;
    EXPECT_EQ(xs(g), c.xs) << c.score;
    for (const Glyph& x : g) EXPECT_EQ(std::tie(x.key, x.transparency), std::make_tuple(256u, 0)) << c.score;
  }
}

TEST_F(Display, ExperienceSpanSlashAndGain) {
  struct Case {
    std::int32_t score, current, next;
    std::string text;
    std::vector<std::int32_t> xs;             // in queue order: span, slash, gain
    std::vector<std::int32_t> transparencies;  // likewise
  };
  // The span is next - current and the gain is score - current. Digits step by 7 from 614, with 10
  // before and after the slash: 50000 ends at 586, the slash stands at 576 and the gain starts at
  // 566. A span of 0 draws nothing, so the slash falls at 614 + 7 - 10 = 611, whereas a gain of 0
  // draws one digit.
  const std::vector<Case> cases = {
      {1234, 0, 50000, "1234/50000", {614, 607, 600, 593, 586, 576, 566, 559, 552, 545},
       {50, 50, 50, 50, 50, 0, 0, 0, 0, 0}},
      // Nothing gained yet: the gain is one 0.
      {120000, 120000, 210000, "0/90000", {614, 607, 600, 593, 586, 576, 566}, {50, 50, 50, 50, 50, 0, 0}},
      // Equal thresholds: no span, the slash and the gain keep their places after an empty span.
      {542, 500, 500, "42/", {611, 601, 594}, {0, 0, 0}},
      // A score below the current threshold shows a gain of 0.
      {42, 500, 800, "0/300", {614, 607, 600, 590, 580}, {50, 50, 50, 0, 0}},
  };
  for (const Case& c : cases) {
    ps.score = c.score, ps.currentThreshold = c.current, ps.nextThreshold = c.next;
    draw();
    // These glyphs stay in queue order, so the transparencies can be matched one by one: 50 on the
    // span, 0 on the slash and the gain.
    const auto g = tiny(53);
    EXPECT_EQ(text(g), c.text) << c.score;
    EXPECT_EQ(xs(g), c.xs) << c.score;
    std::vector<std::int32_t> t;
    for (const Glyph& x : g) t.push_back(x.transparency);
    EXPECT_EQ(t, c.transparencies) << c.score;
  }
}

TEST_F(Display, GaugeRightEdges) {
  struct Case {
    const char* what;
    std::size_t gauge;
    std::int32_t y;
    // Lambdas without captures convert to this pointer. They share one signature, so each case can
    // reach the status, the player object or the display state.
    void (*set)(PlayerStatus&, CGameObject&, DisplayState&);
    std::int32_t right;
  };
  // The right edge is 159 + 130 * value / maximum in whole numbers. Combo 333 gives 130 * 333 /
  // 1000 = 43 and so 202; a full gauge gives 159 + 130 = 289. At 159 the right edge lies left of
  // the left edge 160, so an empty gauge has no width. An empty span, a missing player or a
  // missing maximum gives the same 159 without a division.
  const std::vector<Case> cases = {
      {"experience half", 0, 66,
       [](PlayerStatus& p, CGameObject&, DisplayState&) { p.score = 145000, p.currentThreshold = 120000, p.nextThreshold = 170000; },
       224},
      {"experience empty span", 0, 66,
       [](PlayerStatus& p, CGameObject&, DisplayState&) { p.score = 900, p.currentThreshold = p.nextThreshold = 500; }, 159},
      // 130 x 20000000 wraps to -1694967296 in 32 bits; / 50000 = -33899.
      {"experience wrapped", 0, 66,
       [](PlayerStatus& p, CGameObject&, DisplayState&) { p.score = 20000000, p.currentThreshold = 0, p.nextThreshold = 50000; },
       -33740},
      {"combo none", 1, 115, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.comboTime = 0; }, 159},
      {"combo 333", 1, 115, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.comboTime = 333; }, 202},
      {"combo full", 1, 115, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.comboTime = 1000; }, 289},
      // Level 0: maximum 5000, shown 500; life 2491 shows 250.
      {"life half", 2, 162, [](PlayerStatus&, CGameObject& o, DisplayState&) { o.life = 2491; }, 224},
      {"life full", 2, 162, [](PlayerStatus&, CGameObject& o, DisplayState&) { o.life = 5000; }, 289},
      {"no player", 2, 162, [](PlayerStatus&, CGameObject&, DisplayState& s) { s.player = nullptr; }, 159},
      {"no maximum", 2, 162, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.level = -1; }, 159},
      {"gauge full", 3, 282, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.gauge = 10000; }, 289},
      {"gauge 2500", 3, 282, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.gauge = 2500; }, 191},
      // The fixed 10000, whatever the table's maximum: a gauge above it runs past the full edge.
      {"gauge 30000", 3, 282, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.gauge = 30000; }, 549},
      // 130 x 20000000 wraps to -1694967296; / 10000 = -169496.
      {"gauge wrapped", 3, 282, [](PlayerStatus& p, CGameObject&, DisplayState&) { p.gauge = 20000000; }, -169337},
  };
  for (const Case& c : cases) {
    // The cases change the level and the player pointer, so the state is put back first. Otherwise
    // the missing player would carry over into the gauge cases after it.
    ps.newGame();
    player.life = 5000;
    state.player = &player;
    c.set(ps, player, state);
    draw();
    const auto r = using_(queue, rects.gauges[c.gauge]);
    ASSERT_EQ(r.size(), 1u) << c.what;
    EXPECT_EQ(std::tie(r[0].x, r[0].y, r[0].key), std::make_tuple(494, c.y, 256u)) << c.what;
    // Read from the table, because the request holds just a pointer to it. The next draw writes a
    // new edge into the same rectangle.
    EXPECT_EQ(rects.gauges[c.gauge][2], c.right) << c.what;
  }
}

TEST_F(Display, ComboCountCentredAndComboTime) {
  struct Case {
    std::int32_t count, time;
    std::vector<std::int32_t> countXs;
    std::string timeText;
    std::vector<std::int32_t> timeXs;
  };
  // The count is centred: with n digits the lowest stands at 521 + 13 * n / 2 rounded down, which
  // is 527, 534 and 540 for one, two and three digits. In the time the lowest digit stands apart,
  // 12 from its neighbour, while the others step by 7. A zero draws nothing in either place.
  const std::vector<Case> cases = {
      {0, 0, {}, "", {}},
      {7, 5, {527}, "5", {605}},
      {12, 987, {534, 521}, "987", {605, 593, 586}},
      {123, 12345, {540, 527, 514}, "12345", {605, 593, 586, 579, 572}},
  };
  for (const Case& c : cases) {
    ps.comboCount = c.count, ps.comboTime = c.time;
    draw();
    const auto count = small(96);
    EXPECT_EQ(xs(count), c.countXs) << c.count;
    EXPECT_EQ(text(count), c.count == 0 ? "" : std::to_string(c.count));
    const auto time = tiny(104);
    EXPECT_EQ(text(time), c.timeText) << c.time;
    EXPECT_EQ(xs(time), c.timeXs) << c.time;
  }
}

TEST_F(Display, LifeOverItsMaximum) {
  struct Case {
    std::int32_t level, life;
    bool hasPlayer;
    std::string text;
    std::vector<std::int32_t> xs;  // queue order: maximum, slash, life
  };
  // Life is shown in tenths rounded up, so 1 to 10 give 1 and 11 gives 2, and a living player does
  // not read 0. Negative life or no player gives 0. Life is not held to the maximum: 99999 shows
  // 10000 over 9999. The slash and the life each follow 16 after the previous digit: 586, 570,
  // 554. Without a maximum the slash stands at 612 + 13 - 16 = 609.
  const std::vector<Case> cases = {
      {0, 5000, true, "500/500", {612, 599, 586, 570, 554, 541, 528}},
      {0, 0, true, "0/500", {612, 599, 586, 570, 554}},
      {0, 1, true, "1/500", {612, 599, 586, 570, 554}},
      {0, 10, true, "1/500", {612, 599, 586, 570, 554}},
      {0, 11, true, "2/500", {612, 599, 586, 570, 554}},
      {0, -50, true, "0/500", {612, 599, 586, 570, 554}},
      {0, 3000, false, "0/500", {612, 599, 586, 570, 554}},
      {60, 99999, true, "10000/9999", {612, 599, 586, 573, 557, 541, 528, 515, 502, 489}},
      // No maximum: only the slash and the life, from where the maximum would have started.
      {-1, 40, true, "4/", {609, 593}},
  };
  for (const Case& c : cases) {
    ps.level = c.level;
    player.life = c.life;
    state.player = c.hasPlayer ? &player : nullptr;
    draw();
    const auto g = small(145);
    EXPECT_EQ(text(g), c.text) << c.level << " " << c.life;
    EXPECT_EQ(xs(g), c.xs) << c.level << " " << c.life;
    // The number of characters after the slash. The maximum is queued first, so the first
    // maxDigits glyphs have transparency 50 and the rest 0. For "4/" the number is 0.
    const std::size_t maxDigits = c.text.size() - c.text.find('/') - 1;
    for (std::size_t i = 0; i < g.size(); ++i)
      EXPECT_EQ(g[i].transparency, i < maxDigits ? 50 : 0) << c.level << " " << c.life << " glyph " << i;
  }
}

// (x, key, group) of each pip, in queue order.
using Pips = std::vector<std::tuple<std::int32_t, std::uint32_t, std::size_t>>;

// A pip's group is the index of its rectangle. Unlike glyphs, which filters by row, this reports a
// pip on the wrong row as a failure.
template <std::size_t N>
Pips pipsOf(const DrawQueue& queue, const std::array<SourceRect, N>& groups, std::int32_t y) {
  Pips out;
  for (const DrawRequest& r : queue.requests()) {
    const int g = indexIn(groups, r.source);
    if (g >= 0) {
      EXPECT_EQ(r.y, y);
      out.emplace_back(r.x, r.key, static_cast<std::size_t>(g));
    }
  }
  return out;
}

TEST_F(Display, PowerPipsInGroupsOfThreeAndShotLevel) {
  // Pip i belongs to group i / 3 at x 512 + 12 * (i % 3) with key 257 + group. The seventh pip (i
  // = 6) is therefore group 2 at 512 with key 259: later groups take the same three places again,
  // with a higher key.
  const std::vector<std::pair<std::int32_t, Pips>> cases = {
      {0, {}},
      {2, {{512, 257, 0}, {524, 257, 0}}},
      {7, {{512, 257, 0}, {524, 257, 0}, {536, 257, 0}, {512, 258, 1}, {524, 258, 1}, {536, 258, 1}, {512, 259, 2}}},
      {9,
       {{512, 257, 0}, {524, 257, 0}, {536, 257, 0}, {512, 258, 1}, {524, 258, 1}, {536, 258, 1}, {512, 259, 2},
        {524, 259, 2}, {536, 259, 2}}},
  };
  for (const auto& [count, pips] : cases) {
    ps.powerCount = count;
    // The display takes the level from its own field and does not work it out from the count, so
    // the test has to set both. Level 0 is drawn as a digit, unlike a score of 0.
    ps.shotLevel = count / 3;
    draw();
    EXPECT_EQ(pipsOf(queue, rects.powerPips, 218), pips) << count;
    const auto level = small(215);
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(std::tie(level[0].x, level[0].c, level[0].key), std::make_tuple(579, static_cast<char>('0' + count / 3), 257u));
  }
}

TEST_F(Display, SelectedSlotPlatePipsAndLevel) {
  ps.subWeaponSlot = 2;
  // Slot 0 has stock as well, so the checks below show that being unselected, and not being empty,
  // keeps a slot out of the large place.
  ps.slotStock = {1, 0, 4, 0};
  ps.slotLevel = {1, 0, 2, 0};
  draw();
  const auto plate = using_(queue, rects.plates[2]);
  ASSERT_EQ(plate.size(), 1u);
  EXPECT_EQ(std::tie(plate[0].image, plate[0].x, plate[0].y, plate[0].key), std::make_tuple(19, 494, 246, 256u));
  for (std::size_t s : {0u, 1u, 3u}) EXPECT_TRUE(using_(queue, rects.plates[s]).empty()) << s;
  // A stock of 4 fills the first group of three and puts one pip of the second group on the first
  // place again.
  EXPECT_EQ(pipsOf(queue, rects.subPips[2], 250), (Pips{{512, 257, 0}, {524, 257, 0}, {536, 257, 0}, {512, 258, 1}}));
  for (std::size_t s : {0u, 1u, 3u}) EXPECT_TRUE(pipsOf(queue, rects.subPips[s], 250).empty()) << s;
  const auto level = small(247);
  ASSERT_EQ(level.size(), 1u);
  EXPECT_EQ(std::tie(level[0].x, level[0].c, level[0].key), std::make_tuple(579, '2', 257u));
}

TEST_F(Display, OtherSlotsInOrderAfterTheSelectedOne) {
  struct Case {
    std::int32_t selected;
    std::array<std::int32_t, 4> stock, level;
    std::array<std::size_t, 3> order;  // the slots at x 499, 541, 583
    std::array<Pips, 3> pips;          // of those slots
  };
  // The order is the selected slot plus 1, 2 and 3, modulo 4: from slot 1 it is 2, 3, 0. Small
  // pips start 14 right of the plate and step by 3, so slot 2 at base 499 has pips at 513, 516 and
  // 519, and its fourth pip is back at 513 with key 258.
  const std::vector<Case> cases = {
      {1, {5, 0, 4, 6}, {2, 1, 2, 3}, {2, 3, 0},
       {Pips{{513, 257, 0}, {516, 257, 0}, {519, 257, 0}, {513, 258, 1}},
        Pips{{555, 257, 0}, {558, 257, 0}, {561, 257, 0}, {555, 258, 1}, {558, 258, 1}, {561, 258, 1}},
        Pips{{597, 257, 0}, {600, 257, 0}, {603, 257, 0}, {597, 258, 1}, {600, 258, 1}}}},
      // The three slots after the current one are empty: plates without pips.
      {3, {0, 0, 0, 2}, {0, 0, 0, 1}, {0, 1, 2}, {Pips{}, Pips{}, Pips{}}},
  };
  const std::array<std::int32_t, 3> bases = {499, 541, 583};
  for (const Case& c : cases) {
    ps.subWeaponSlot = c.selected, ps.slotStock = c.stock, ps.slotLevel = c.level;
    draw();
    // The selected slot has the large plate and must not show up a second time among the small
    // ones.
    EXPECT_TRUE(using_(queue, rects.smallPlates[static_cast<std::size_t>(c.selected)]).empty());
    const auto levels = tiny(266);
    ASSERT_EQ(levels.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t o = c.order[k];
      const auto plate = using_(queue, rects.smallPlates[o]);
      ASSERT_EQ(plate.size(), 1u) << c.selected << " slot " << o;
      EXPECT_EQ(std::tie(plate[0].x, plate[0].y, plate[0].key), std::make_tuple(bases[k], 266, 256u));
      EXPECT_EQ(pipsOf(queue, rects.smallPips[o], 268), c.pips[k]) << c.selected << " slot " << o;
      // The level digits are queued in the order of the plates, so entry k belongs to plate k. A
      // slot without stock still shows its level, here as 0.
      EXPECT_EQ(std::tie(levels[k].x, levels[k].c, levels[k].key),
                std::make_tuple(bases[k] + 24, static_cast<char>('0' + c.level[o]), 257u));
    }
  }
}

TEST_F(Display, DistancesTotalTravelledRemaining) {
  struct Case {
    std::int32_t remaining, total;
    std::string total_, travelled, left;
  };
  // The travelled distance is the total minus the remaining one, 1100 - 250 = 850, with the
  // remaining distance held at 0 or more first, so -37 of 300 gives 300. A negative result, 1100 -
  // 1200, shows as 0. A total of 0 draws no digit, while the other two rows draw one.
  const std::vector<Case> cases = {
      {250, 1100, "1100", "850", "250"},
      // At the top of the course the remaining distance is 0 and the whole course is travelled.
      {0, 1100, "1100", "1100", "0"},
      {-37, 300, "300", "300", "0"},
      {0, 0, "", "0", "0"},
      // Below the start: nothing travelled yet.
      {1200, 1100, "1100", "0", "1200"},
  };
  // The places of up to five digits, lowest first: 10 between the first two and 7 after that. A
  // number of n digits has to use the first n of them.
  const std::vector<std::int32_t> places = {615, 605, 598, 591, 584};
  for (const Case& c : cases) {
    state.remaining = c.remaining, state.total = c.total;
    draw();
    const std::vector<std::pair<std::int32_t, std::string>> rows = {{330, c.total_}, {354, c.travelled}, {378, c.left}};
    for (const auto& [y, want] : rows) {
      const auto g = tiny(y);
      EXPECT_EQ(text(g), want) << c.remaining << " row " << y;
      EXPECT_EQ(xs(g), std::vector<std::int32_t>(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(want.size())))
          << c.remaining << " row " << y;
    }
  }
}

TEST(PlayTime, MinutesSecondsHundredths) {
  struct Case {
    std::int32_t ticks, minutes, seconds, hundredths;
  };
  // 60 ticks make a second and 3600 a minute. The ticks left over become hundredths by * 100 / 60,
  // rounded down: 59 gives 98 and 1 gives 1. So 7261 is 2 minutes, 1 second and 1 hundredth.
  // Negative ticks count as 0.
  const std::vector<Case> cases = {
      {0, 0, 0, 0}, {-20, 0, 0, 0}, {3599, 0, 59, 98}, {3600, 1, 0, 0}, {7261, 2, 1, 1}, {59, 0, 0, 98}, {30, 0, 0, 50},
  };
  for (const Case& c : cases) {
    const PlayTime t = playTime(c.ticks);
    EXPECT_EQ(std::tie(t.minutes, t.seconds, t.hundredths), std::tie(c.minutes, c.seconds, c.hundredths)) << c.ticks;
  }
}

TEST_F(Display, PlayTimeAsTwoDigitsEach) {
  // Leading zeros are drawn, so six digits appear even for no time. In the last case 123 minutes
  // show as 23, and 45 ticks as 45 * 100 / 60 = 75.
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {3599, "00 59 98"},
      {-500, "00 00 00"},
      {12 * 3600 + 34 * 60 + 30, "12 34 50"},
      // Past 99 minutes only the two lower digits of the minutes are shown.
      {123 * 3600 + 45, "23 00 75"},
  };
  for (const auto& [ticks, want] : cases) {
    state.playTicks = ticks;
    draw();
    auto g = small(440);
    // The fixed indices 0 to 5 below need six glyphs, so the test stops here if there are fewer.
    ASSERT_EQ(g.size(), 6u) << ticks;
    std::sort(g.begin(), g.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
    // Digits of a pair stand 13 apart and the pairs 20 apart, which is where the spaces in the
    // expected text belong.
    EXPECT_EQ(xs(g), (std::vector<std::int32_t>{523, 536, 556, 569, 589, 602}));
    const std::string shown = {g[0].c, g[1].c, ' ', g[2].c, g[3].c, ' ', g[4].c, g[5].c};
    EXPECT_EQ(shown, want) << ticks;
  }
}

TEST(Background, WindowTopFollowsTheOffsetUnlessHidden) {
  struct Case {
    std::int32_t offset;
    bool hidden;
    std::int32_t top;
  };
  // The window is 480 high and its top is the negated offset: -250 shows rows 250 to 730, and 40
  // puts the top at -40.
  const std::vector<Case> cases = {{0, false, 0}, {-250, false, 250}, {-600, true, 600}, {40, false, -40}};
  ImageTable images;
  DrawQueue queue(images);
  DisplayRects rects = DisplayRects::build();
  for (const Case& c : cases) {
    queue.clear();
    drawStageBackground(queue, rects, 7, c.offset, c.hidden);
    // Checked before the hidden case leaves the loop, because the window has to move even when
    // nothing is queued.
    EXPECT_EQ(rects.background, (SourceRect{0, c.top, 480, 480 + c.top})) << c.offset;
    if (c.hidden) {
      EXPECT_TRUE(queue.empty()) << c.offset;
      continue;
    }
    ASSERT_EQ(queue.size(), 1u) << c.offset;
    const DrawRequest& r = queue.requests()[0];
    EXPECT_EQ(std::tie(r.image, r.key, r.x, r.y, r.transparency), std::make_tuple(7, 0u, 0, 0, 0));
    EXPECT_EQ(r.source, rects.background.data());
  }
}

TEST(Tally, ScoreAndBonuses) {
  ImageTable images;
  DrawQueue queue(images);
  const DisplayRects rects = DisplayRects::build();
  struct Case {
    std::int32_t score;
    std::uint32_t time, energy, distance;
    std::string scoreText, timeText, energyText, distanceText;
  };
  // A score of 0 or less draws nothing, while a bonus of 0 draws one digit. The bonuses are
  // unsigned, so 4294967295, the largest 32-bit value, has to appear with its ten digits and not
  // as a negative number.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, "", "0", "0", "0"},
      {12345, 11000, 50, 4294967295u, "12345", "11000", "50", "4294967295"},
      {-3, 7, 0, 100, "", "7", "0", "100"},
  };
  for (const Case& c : cases) {
    queue.clear();
    drawTally(queue, rects, c.score, c.time, c.energy, c.distance);
    const auto score = glyphs(queue, 251, rects.largeDigits, 330);
    EXPECT_EQ(text(score), c.scoreText) << c.score;
    // Score digits step by 20 and bonus digits by 13, both leftwards from 420, so the lowest
    // digits of the four numbers line up.
    for (std::size_t i = 0; i < score.size(); ++i) EXPECT_EQ(score[i].x, 420 - 20 * static_cast<std::int32_t>(i));
    const std::vector<std::pair<std::int32_t, std::string>> rows = {
        {140, c.timeText}, {185, c.energyText}, {230, c.distanceText}};
    for (const auto& [y, want] : rows) {
      const auto g = glyphs(queue, 253, rects.smallDigits, y);
      EXPECT_EQ(text(g), want) << c.score << " row " << y;
      for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i].x, 420 - 13 * static_cast<std::int32_t>(i));
    }
    std::size_t glyphCount = score.size();
    for (const auto& [y, want] : rows) glyphCount += want.size();
    // The queue holds exactly the expected digits, so a glyph drawn on another row or from another
    // image would fail here even though the row checks above cannot see it.
    EXPECT_EQ(queue.size(), glyphCount) << c.score;
    for (const DrawRequest& r : queue.requests())
      EXPECT_EQ(std::tie(r.key, r.transparency), std::make_tuple(256u, 0));
  }
}

}  // namespace
}  // namespace pendulum
