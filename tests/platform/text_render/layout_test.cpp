/*
 * Checks how text is broken into lines and placed in the message box, with a fake font whose
 * widths the tests choose, so positions can be worked out by hand. A table of cases feeds one
 * parameterised test that compares the glyphs line by line, while the separate tests look at pen
 * positions, line tops and text indexes. The last test goes through TextRenderer and counts font
 * queries to tell a reused layout from a new one.
 */
#include "platform/text_render/layout.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text_render/text_renderer.h"
#include "platform/text_render/fake_font.h"

namespace pendulum {
namespace {

using testing::FakeFont;
using testing::kMessageBox;
using testing::lines;
using testing::repeat;
using testing::repeat8;

struct LayoutCase {
  // Becomes the last part of the test's name, so googletest needs it to be unique and made of
  // letters, digits or underscores.
  const char* name;
  std::u16string text;
  std::map<char32_t, int> widths;  // every other character is 24 pixels wide
  // An empty line is listed only if a line with glyphs follows: four leading line feeds give an
  // empty list, not four "".
  std::vector<std::string> want;   // glyphs per line; "" for an empty line
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The hyphen gets the letters' width too, because the expected rows count it: at 12 pixels, 32
// letters and a hyphen take 33 x 12 = 396, ending at 436.
std::map<char32_t, int> letters(int width) {
  std::map<char32_t, int> w;
  for (char32_t c = U'A'; c <= U'Z'; ++c) w[c] = width;
  for (char32_t c = U'a'; c <= U'z'; ++c) w[c] = width;
  w[U'-'] = width;
  return w;
}

const std::vector<LayoutCase>& layoutCases() {
  // Lines start at x = 40 and a glyph may end at 441 at most. Sixteen characters of 24 end at 424,
  // a seventeenth would end at 448. With 11 characters placed, five places remain, so a split
  // keeps four letters and the hyphen. A 401-pixel W ends at 441 and fits; at 402 it leaves its
  // line empty and is then placed on the next one regardless, or the layout would never advance.
  static const std::vector<LayoutCase> cases = {
      {"EmptyTextHasNoGlyphs", u"", {}, {}},
      {"SixteenPerLineTheSeventeenthWraps", repeat(u"あ", 17), {}, {repeat8("あ", 16), "あ"}},
      {"FullStopPullsThePrecedingCharacterDown", repeat(u"あ", 15) + u"い。", {}, {repeat8("あ", 15), "い。"}},
      {"MoveBackRepeatsOverNonStarters", repeat(u"あ", 14) + u"いっ。", {}, {repeat8("あ", 14), "いっ。"}},
      {"MoveBackNeverEmptiesTheLine", repeat(u"っ", 17), {}, {repeat8("っ", 16), "っ"}},
      {"MoveBackStopsAtAControlCharacter", repeat(u"あ", 16) + u"\x01。", {}, {repeat8("あ", 16), "。"}},
      {"AsciiNonStarterPullsItsLetterDown", repeat(u"あ", 15) + u"x.", {}, {repeat8("あ", 15), "x."}},
      {"LineFeedsEndLinesAndOnlyFourShow", u"一\n二\n三\n四\n五\n六", {}, {"一", "二", "三", "四"}},
      {"LeadingLineFeedsUseUpTheLines", u"\n\n\n\n五", {}, {}},
      {"LineFeedRightAfterAFullLine", repeat(u"あ", 16) + u"\nい", {}, {repeat8("あ", 16), "い"}},
      {"CharactersBeyondFourLinesAreDropped", repeat(u"あ", 70), {}, {repeat8("あ", 16), repeat8("あ", 16), repeat8("あ", 16), repeat8("あ", 16)}},
      {"ControlCharactersProduceNothing", u"あ\rい\x01\tう", {}, {"あいう"}},
      {"SpaceProducesNoGlyph", u"あ い", {}, {"あい"}},
      {"BreakAtASpaceKeepsTheWord", repeat(u"あ", 12) + u"abc defg", {}, {repeat8("あ", 12) + "abc", "defg"}},
      {"ShortAsciiRunMovesDownWhole", repeat(u"あ", 13) + u"abcde", {}, {repeat8("あ", 13), "abcde"}},
      {"LongRunWithFewerThanThreeLettersLeftMovesDown", repeat(u"あ", 14) + u"abcdefgh", {}, {repeat8("あ", 14), "abcdefgh"}},
      {"LongRunIsSplitWithAHyphen", repeat(u"あ", 10) + u"abcdefghij", {}, {repeat8("あ", 10) + "abcde-", "fghij"}},
      {"SplitLeavesRoomForTheHyphen", repeat(u"あ", 11) + u"abcdefghij", {}, {repeat8("あ", 11) + "abcd-", "efghij"}},
      {"NonStarterMoveBackThenHyphen", repeat(u"あ", 8) + u"abcdefgh.", {}, {repeat8("あ", 8) + "abcdefg-", "h."}},
      {"LongWordOverSeveralLines", u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzAB",
       letters(12), {"abcdefghijklmnopqrstuvwxyzABCDEF-", "GHIJKLMNOPQRSTUVWXYZabcdefghijkl-", "mnopqrstuvwxyzAB"}},
      {"RunStartingTheLineKeepsWhatFits", u"abcde", letters(100), {"abcd", "e"}},
      {"LastPixelColumnFits", u"Wあ", {{U'W', 401}}, {"W", "あ"}},
      {"FirstCharacterTooWideLeavesTheLineEmpty", u"Wあい", {{U'W', 402}}, {"", "W", "あい"}},
      {"AlwaysMovesForward", u"WWW", {{U'W', 500}}, {"", "W", "", "W"}},
  };
  return cases;
}

class LayoutRules : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutRules, LinesHoldTheExpectedGlyphs) {
  const LayoutCase& c = GetParam();
  FakeFont font(c.widths);
  TextLayout layout;
  layout.layout(font, c.text, kMessageBox);
  EXPECT_EQ(lines(layout), c.want);
}

// The generator returns the case name, so a single case can be picked with a filter ending in, for
// example, /SpaceProducesNoGlyph.
INSTANTIATE_TEST_SUITE_P(MessageBox, LayoutRules, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, PlacesPenAndPicturesOnTheLineGrid) {
  FakeFont font({{U' ', 12}});  // glyph origin (1, 20), descent 4
  TextLayout layout;
  layout.layout(font, u"あ い\n" + repeat(u"う", 17), kMessageBox);
  const auto g = layout.glyphs();
  ASSERT_EQ(g.size(), 19u);
  // Line 0: "あ" at 40, the space moves the pen 12, "い" at 76.
  EXPECT_EQ(g[0].penX, 40);
  // 40 + 24 + 12. The space yields no glyph but still counts in textIndex, hence 2 for the second
  // glyph.
  EXPECT_EQ(g[1].penX, 76);
  EXPECT_EQ(g[1].textIndex, 2u);
  // The 16th character of line 1 starts at 400 and ends at 424; the 17th goes to line 2 at x = 40.
  EXPECT_EQ(g[17].penX, 400);
  EXPECT_EQ(g[17].lineTop, 408);
  EXPECT_EQ(g[18].penX, 40);
  EXPECT_EQ(g[18].lineTop, 436);
  // Four units come before the run (two characters, the space and the line feed), so its 17th
  // character is unit 4 + 16 = 20.
  EXPECT_EQ(g[18].textIndex, 20u);
  // Top-left corner: pen x + origin x, line top + 28 - origin y - descent.
  for (const PlacedGlyph& p : g) {
    EXPECT_EQ(p.x, p.penX + 1);
    EXPECT_EQ(p.y, p.lineTop + 28 - 20 - 4);
  }
}

TEST(Layout, LinesWhoseTopIsAtMostTheBottomAreLaidOut) {
  struct Case {
    int bottom;
    std::vector<int> tops;
  };
  // Tops go up in steps of 28 from 380. The fourth is 464, so a bottom of 464 keeps it and 463
  // drops it; 379 lies above even the first top.
  for (const Case& c : {Case{470, {380, 408, 436, 464}}, Case{464, {380, 408, 436, 464}}, Case{463, {380, 408, 436}},
                        Case{379, {}}}) {
    LayoutSettings box = kMessageBox;
    box.bottom = c.bottom;
    FakeFont font;
    TextLayout layout;
    layout.layout(font, u"一\n二\n三\n四\n五", box);
    std::vector<int> tops;
    for (const PlacedGlyph& p : layout.glyphs()) tops.push_back(p.lineTop);
    EXPECT_EQ(tops, c.tops) << "bottom " << c.bottom;
  }
}

TEST(Layout, FollowingLinesStartAtTheLeftEdgePlusIndent) {
  LayoutSettings box = kMessageBox;
  box.firstX = 100;
  box.indent = 8;
  FakeFont font;
  TextLayout layout;
  layout.layout(font, repeat(u"あ", 14) + u"\nい", box);
  const auto g = layout.glyphs();
  ASSERT_EQ(g.size(), 15u);
  EXPECT_EQ(g[0].penX, 100);
  EXPECT_EQ(g[13].penX, 100 + 13 * 24);  // 13 more fit: 100 + 14 x 24 = 436
  // The left edge 40 plus the indent 8; firstX applies to the first line alone.
  EXPECT_EQ(g[14].penX, 48);
}

TEST(Layout, HyphenFollowsTheLastLetterAndPointsAtTheNextOne) {
  FakeFont font;
  TextLayout layout;
  layout.layout(font, repeat(u"あ", 10) + u"abcdefghij", kMessageBox);
  const auto g = layout.glyphs();
  ASSERT_EQ(g.size(), 21u);
  EXPECT_EQ(g[15].ch, U'-');
  EXPECT_EQ(g[15].penX, 40 + 15 * 24);
  // Ten wide characters and "abcde" occupy units 0 to 14. The hyphen has no unit of its own in the
  // text, so it takes the index of the letter after it.
  EXPECT_EQ(g[15].textIndex, 15u);  // "f", which begins the next line
  EXPECT_EQ(g[16].ch, U'f');
  EXPECT_EQ(g[16].penX, 40);
}

TEST(Layout, SurrogatePairsAreOneCharacter) {
  FakeFont font;
  TextLayout layout;
  // The literal is split after \xD800 because "c" is a hex digit and would be read as part of the
  // escape. The emoji takes units 1 and 2, so "b" is unit 3; each lone surrogate becomes U+FFFD
  // and takes one unit.
  layout.layout(font, u"a\U0001F600b\xD800" u"c\xDC00", kMessageBox);
  const auto g = layout.glyphs();
  ASSERT_EQ(g.size(), 6u);
  const std::vector<char32_t> chars = {U'a', 0x1F600, U'b', 0xFFFD, U'c', 0xFFFD};
  const std::vector<std::size_t> units = {0, 1, 3, 4, 5, 6};
  for (std::size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(g[i].ch, chars[i]) << i;
    EXPECT_EQ(g[i].textIndex, units[i]) << i;
    EXPECT_EQ(g[i].penX, 40 + 24 * static_cast<int>(i)) << i;
  }
}

TEST(Layout, RelayoutReplacesThePreviousResult) {
  FakeFont font;
  TextLayout layout;
  // Forty characters fill three lines (16, 16, 8), so glyphs left over from this call would show
  // up in the comparison below.
  layout.layout(font, repeat(u"あ", 40), kMessageBox);
  layout.layout(font, u"い", kMessageBox);
  EXPECT_EQ(lines(layout), std::vector<std::string>{"い"});
}

TEST(NonStarters, ExactlyTheFortyTwoCharacters) {
  const std::u16string listed = u",.!?;:)]，．、。！？；：」】）〕｝〉》』ぁぃぅぇぉっゃゅょァィゥェォッャュョ";
  ASSERT_EQ(listed.size(), 42u);
  for (char16_t c : listed) EXPECT_TRUE(mayNotBeginLine(c)) << std::hex << static_cast<int>(c);
  int count = 0;
  // The count over all 16-bit values rules out characters beyond the list. The counter is char32_t
  // because a char16_t wraps to 0 before reaching 0x10000 and the loop would not end.
  for (char32_t c = 0; c < 0x10000; ++c) count += mayNotBeginLine(c) ? 1 : 0;
  EXPECT_EQ(count, 42);
}

TEST(TextRendererLayout, SameInputsReuseTheLayoutChangedOnesDoNot) {
  FakeFont font;
  TextRenderer renderer;
  const TextLayout& first = renderer.layout(font, u"あいう", kMessageBox);
  // Copied before the second call, so that any further query makes the comparison fail.
  const int queries = font.queries;
  const TextLayout& again = renderer.layout(font, u"あいう", kMessageBox);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(font.queries, queries) << "an unchanged layout asks the font nothing";
  EXPECT_EQ(lines(again), std::vector<std::string>{"あいう"});

  EXPECT_EQ(lines(renderer.layout(font, u"あいえ", kMessageBox)), std::vector<std::string>{"あいえ"});
  LayoutSettings narrow = kMessageBox;
  narrow.right = 87;  // two characters: 40 + 48 = 88 = right + 1
  EXPECT_EQ(lines(renderer.layout(font, u"あいえ", narrow)), (std::vector<std::string>{"あい", "え"}));
  // Text and box are unchanged here, so only the font can cause the new layout. At 100 pixels no
  // character fits the 48 available: each leaves an empty line first, and the four lines run out
  // before the third character.
  FakeFont wide(100);
  EXPECT_EQ(lines(renderer.layout(wide, u"あいえ", narrow)), (std::vector<std::string>{"", "あ", "", "い"}));
}

}  // namespace
}  // namespace pendulum
