/*
 * Checks the lowest level of the script reader, a cursor over UTF-16 text that cuts tokens, reads
 * integers and skips lines.
 */
#include "script/tokens.h"

#include <gtest/gtest.h>

#include <vector>

namespace pendulum::script {
namespace {

// An empty token marks the end of the text and stops the loop.
std::vector<std::u16string> tokens(std::u16string_view text) {
  TextCursor c{text, 0};
  std::vector<std::u16string> out;
  for (auto t = c.readToken(); !t.empty(); t = c.readToken()) out.emplace_back(t);
  return out;
}

TEST(Tokens, SplitsIntoSingleDelimiterAndWordRuns) {
  using V = std::vector<std::u16string>;
  EXPECT_EQ(tokens(u"#setimage : Image\\a.eri ;"), (V{u"#", u"setimage", u":", u"Image", u"\\", u"a", u".", u"eri", u";"}));
  // A colon and a minus join into one token, which is why `#setimage:-1;` lacks its colon for the
  // standard reader.
  EXPECT_EQ(tokens(u"#x:-5,(3)"), (V{u"#", u"x", u":-", u"5", u",", u"(", u"3", u")"}));
  EXPECT_EQ(tokens(u"// comment"), (V{u"//", u"comment"}));
  EXPECT_EQ(tokens(u"a?b@c_d 漢字x"), (V{u"a?b@c_d", u"漢字x"}));
  EXPECT_EQ(tokens(u"\"\"'"), (V{u"\"", u"\"", u"'"}));  // single characters never join
  EXPECT_EQ(tokens(u"  \r\n\t "), V{});
}

TEST(Tokens, IntegersWithRadixLetters) {
  struct Case {
    std::u16string_view text;
    std::int32_t value;
    size_t consumed;
  } cases[] = {
      {u"1Fh", 31, 3},  {u"17o", 15, 3},   {u"1F", 0, 0},      {u"12t", 12, 3},   {u"-10", -10, 3},
      {u"+7", 7, 2},    {u"ffH", 255, 3},  {u"1.5", 1, 1},     {u".5", 0, 0},     {u"19o", 0, 0},
      {u"-", 0, 0},     {u"  42", 42, 4},  {u"abc", 0, 0},     {u"FFFFFFFFh", -1, 9},
      {u"4294967296", 0, 10},  // wraps at 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    TextCursor cur{c.text, 0};
    EXPECT_EQ(cur.readInteger(), c.value);
    // A failed read may stop before or after leading blanks, so these are skipped before the
    // position is compared.
    if (c.consumed == 0) {
      cur.skipWhitespace();
      EXPECT_EQ(cur.pos, c.text.find_first_not_of(u' '));
    } else {
      EXPECT_EQ(cur.pos, c.consumed);
    }
  }
}

TEST(Tokens, SkipLineHandlesEveryLineEnding) {
  // CRLF and LF CR each count as one line end, as do a lone CR and a lone LF. Peeking before each
  // skip collects the first letter of every line.
  std::u16string t = u"a\r\nb\n\rc\rd\ne";
  TextCursor c{t, 0};
  std::u16string seen;
  do seen.push_back(c.peek());
  while (c.skipLine());
  EXPECT_EQ(seen, u"abcde");
}

}  // namespace
}  // namespace pendulum::script
