#include "event/message_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/picture.h"
#include "platform/text_render/fake_font.h"

namespace pendulum {
namespace {

using testing::FakeFont;
using testing::lines;
using testing::repeat;
using testing::repeat8;

constexpr std::u16string_view kTen = u"あいうえおかきくけこ";

struct TypingCase {
  const char* name;
  std::u16string message;
  std::int32_t typeCounter;
  std::uint8_t showAllBefore;
  std::size_t shown;         // glyph pictures drawn
  std::uint8_t showAllAfter;
  std::int32_t counterAfter;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

// Speed 2: one character per two updates; complete 10 updates after the last one is typed.
TEST_P(Typing, CounterDecidesWhatIsShownAndWhenTheMessageIsComplete) {
  const TypingCase& c = GetParam();
  FakeFont font;
  MessageWindow window;
  window.setGlyphSource(&font);
  Picture target(640, 480, false);
  MessageTyping t;
  t.message = c.message;
  t.textSpeed = 2;
  t.typeCounter = c.typeCounter;
  t.showAll = c.showAllBefore;
  window.draw(target, t);
  EXPECT_EQ(window.lastShown(), c.shown);
  EXPECT_EQ(t.showAll, c.showAllAfter);
  EXPECT_EQ(t.typeCounter, c.counterAfter);
}

INSTANTIATE_TEST_SUITE_P(
    MessageWindow, Typing,
    ::testing::Values(
        TypingCase{"NothingBeforeTheSecondUpdate", std::u16string(kTen), 1, 0, 0, 0, 1},
        TypingCase{"OneCharacterAfterTwoUpdates", std::u16string(kTen), 2, 0, 1, 0, 2},
        TypingCase{"NineAfterNineteen", std::u16string(kTen), 19, 0, 9, 0, 19},
        TypingCase{"AllTenAfterTwenty", std::u16string(kTen), 20, 0, 10, 0, 20},
        TypingCase{"NotCompleteAtTwentyNine", std::u16string(kTen), 29, 0, 10, 0, 29},
        TypingCase{"CompleteAtThirty", std::u16string(kTen), 30, 0, 10, 1, 30},
        TypingCase{"ShowAllJumpsToTheEnd", std::u16string(kTen), 0, 1, 10, 1, 30},
        TypingCase{"EmptyNotCompleteAtNine", u"", 9, 0, 0, 0, 9},
        TypingCase{"EmptyCompleteAtTen", u"", 10, 0, 0, 1, 10},
        // Three code units, two glyphs: everything is visible at 4, complete only at 16.
        TypingCase{"LineFeedsCountForCompletionOnly", u"あ\nい", 4, 0, 2, 0, 4},
        // The completion test compares unsigned: a negative counter counts as complete.
        TypingCase{"NegativeCounterShowsNothingButCountsAsComplete", std::u16string(kTen), -6, 0, 0, 1, -6}),
    [](const ::testing::TestParamInfo<TypingCase>& i) { return std::string(i.param.name); });

struct BoxCase {
  const char* name;
  std::u16string message;
  std::vector<std::string> want;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class Box : public ::testing::TestWithParam<BoxCase> {};

// The window lays its text out in the box (40, 380)-(440, 470) with a 28-pixel line pitch.
TEST_P(Box, CompleteMessageLinesFollowTheLayoutRules) {
  const BoxCase& c = GetParam();
  FakeFont font(24);
  MessageWindow window;
  window.setGlyphSource(&font);
  Picture target(640, 480, false);
  MessageTyping t;
  t.message = c.message;
  t.textSpeed = 2;
  t.typeCounter = 0;
  t.showAll = 1;
  window.draw(target, t);
  ASSERT_NE(window.lastLayout(), nullptr);
  EXPECT_EQ(lines(*window.lastLayout()), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    MessageWindow, Box,
    ::testing::Values(BoxCase{"SixteenFullWidthCharactersFitALine", repeat(u"あ", 17), {repeat8("あ", 16), "あ"}},
                      BoxCase{"FullStopPullsThePreviousCharacterDown", repeat(u"あ", 15) + u"い。",
                              {repeat8("あ", 15), "い。"}},
                      BoxCase{"FiveLineFeedsShowFourLines", u"一\n二\n三\n四\n五\n六", {"一", "二", "三", "四"}},
                      BoxCase{"LineFeedBetweenTwoWords", u"上の段\n下の段", {"上の段", "下の段"}}),
    [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

TEST(MessageWindow, GlyphsAreDrawnWhiteFromTheBoxCorner) {
  // Fake glyphs are 2 x 2 with origin (1, 20) and a descent of 4: the first one's top-left pixel
  // is at (40 + 1, 380 + 28 - 20 - 4), the second 24 pixels to the right, the next line 28 lower.
  FakeFont font(24, 4);
  MessageWindow window;
  window.setGlyphSource(&font);
  Picture target(640, 480, false);
  MessageTyping t;
  t.message = u"あい\nう";
  t.textSpeed = 2;
  t.typeCounter = 4;  // two glyphs typed
  window.draw(target, t);
  EXPECT_EQ(target.at(41, 384) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(target.at(42, 385) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(target.at(65, 384) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(target.at(40, 383) & 0xFFFFFFu, 0u);
  EXPECT_EQ(target.at(41, 412) & 0xFFFFFFu, 0u);  // the third glyph is not typed yet

  t.typeCounter = 6;
  window.draw(target, t);
  EXPECT_EQ(target.at(41, 412) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(MessageWindow, RealFontDrawsWhiteTextInsideTheFirstLine) {
  MessageWindow window;
  Picture target(640, 480, false);
  MessageTyping t;
  t.message = u"テスト";
  t.textSpeed = 2;
  t.showAll = 1;
  window.draw(target, t);
  int white = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t rgb = target.at(x, y) & 0xFFFFFFu;
      if (rgb == 0) continue;
      // Gray anti-aliased edges are shades of white; nothing leaves the first line's band.
      EXPECT_TRUE(x >= 40 && x < 40 + 3 * 30 && y >= 380 && y < 408) << x << "," << y;
      EXPECT_EQ(rgb & 0xFF, (rgb >> 8) & 0xFF);
      if (rgb == 0xFFFFFFu) ++white;
      if (::testing::Test::HasFailure()) return;
    }
  EXPECT_GT(white, 20);
}

}  // namespace
}  // namespace pendulum
