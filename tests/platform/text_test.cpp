#include "platform/text.h"

#include <gtest/gtest.h>

namespace pendulum::text {
namespace {

TEST(Text, Cp932RoundTripsJapaneseAndAscii) {
  const std::string utf8 = "クロム ペンデュラム ABC\\n";
  std::string cp = utf8ToCp932(utf8);
  EXPECT_EQ(cp.substr(0, 2), std::string("\x83\x4E", 2));  // ク
  EXPECT_EQ(cp932ToUtf8(cp), utf8);
  std::u16string u = cp932ToUtf16(cp);
  EXPECT_EQ(u[0], u'ク');
  EXPECT_EQ(utf16ToCp932(u), cp);
}

TEST(Text, InvalidBytesBecomeReplacementCharacters) {
  // 0x81 followed by 0x20 is not a CP932 pair; the converter keeps going past it.
  std::u16string u = cp932ToUtf16(std::string("A\x81 B", 4));
  ASSERT_GE(u.size(), 3u);
  EXPECT_EQ(u.front(), u'A');
  EXPECT_EQ(u.back(), u'B');
  EXPECT_NE(u.find(u'\xFFFD'), std::u16string::npos);
}

}  // namespace
}  // namespace pendulum::text
