#include "platform/input/tap_latch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pendulum::device {
namespace {

// Each step is a run of published states of one key ('D' down, 'u' up) followed by a read; the
// expected text holds what each read saw.
TEST(TapLatch, TapsBetweenReadsAreSeenOnceAndHeldKeysReadAsTheyAre) {
  const struct {
    std::vector<std::string> published;  // per read: the states published before it
    std::string seen;                    // per read: D or u
  } cases[] = {
      {{"D", "", "", "u", ""}, "DDDuu"},    // held for three reads, let go
      {{"Du", "", ""}, "Duu"},              // a tap between two reads: down once, then up
      {{"DuDu", ""}, "Du"},                 // two taps between two reads still read as one press
      {{"D", "uD", "u"}, "DDu"},            // let go and pressed again between reads: stays down
      {{"D", "u", ""}, "Duu"},              // let go before a read: up at once, as without the latch
      {{"", "D", "Du", "u"}, "uDuu"},       // held, then let go before a read
      {{"D", "uDu", ""}, "DDu"},            // held, let go and tapped again before a read
      {{"uuu", "", "D"}, "uuD"},
  };
  for (const auto& c : cases) {
    std::string seen;
    TapLatch<4> latch;
    for (const std::string& states : c.published) {
      for (char s : states) {
        TapLatch<4>::State st{};
        st[2] = s == 'D' ? 0x80 : 0;
        latch.publish(st);
      }
      const auto read = latch.read();
      EXPECT_EQ(read[0] | read[1] | read[3], 0);
      seen += read[2] ? 'D' : 'u';
    }
    std::string all;
    for (const auto& s : c.published) all += "[" + s + "]";
    EXPECT_EQ(seen, c.seen) << all;
  }
}

}  // namespace
}  // namespace pendulum::device
