#include "util/command_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pendulum::util {
namespace {

// Each case is read both as bytes and as UTF-16 code units with the same values (bytes of 128 or
// more become code units of 128 or more), so both readers stop at the same place.
TEST(CommandInteger, ReadsTheSameFromBytesAndCodeUnits) {
  struct Case {
    std::string_view text;
    std::size_t start;
    std::int32_t value;
    std::size_t end;
  };
  const Case cases[] = {
      {"44100", 0, 44100, 5},
      {"12t", 0, 12, 3},       // the decimal radix letter is consumed
      {"12T,3", 0, 12, 3},
      {"1Ft", 0, 0, 0},        // a hexadecimal digit in a decimal number
      {"1Fh", 0, 31, 3},
      {"ffH", 0, 255, 3},
      {"17o", 0, 15, 3},
      {"17O", 0, 15, 3},
      {"8o", 0, 0, 0},
      {"1F", 0, 0, 0},         // hexadecimal digits need the "h"
      {"12h5", 0, 18, 3},      // one radix letter, then the number ends
      {"-10", 0, -10, 3},
      {"+7t", 0, 7, 3},
      {"-1Fh", 0, -31, 4},
      {"12.5", 0, 12, 2},      // "." ends the number and is not consumed
      {".5", 0, 0, 0},
      {"-", 0, 0, 0},
      {"-x", 0, 0, 0},
      {"+ 5", 0, 0, 0},        // no whitespace between sign and digits
      {" \t\r\n\x01\x1F" "42", 0, 42, 8},  // every unit of 32 or less is whitespace
      {"  x", 0, 0, 2},        // nothing read: stops after the whitespace
      {"\x81" "5", 0, 0, 0},   // 128 and above are neither whitespace nor digits
      {"5\xA0", 0, 5, 1},
      {"", 0, 0, 0},
      {"1,-2,3", 2, -2, 4},    // reading from the middle of a text
      {"1,", 2, 0, 2},
      {"FFFFFFFFh", 0, -1, 9},
      {"80000000h", 0, std::numeric_limits<std::int32_t>::min(), 9},
      {"4294967296", 0, 0, 10},  // wraps at 32 bits
      {"4294967301t", 0, 5, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const CommandInteger bytes = readCommandInteger(c.text, c.start);
    EXPECT_EQ(bytes.value, c.value);
    EXPECT_EQ(bytes.end, c.end);
    std::u16string units;
    for (char ch : c.text) units.push_back(static_cast<unsigned char>(ch));
    const CommandInteger wide = readCommandInteger(std::u16string_view(units), c.start);
    EXPECT_EQ(wide.value, c.value);
    EXPECT_EQ(wide.end, c.end);
  }
}

}  // namespace
}  // namespace pendulum::util
