#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace pendulum {
namespace {

// A clock whose time the test sets; every sleep is recorded and moves time forward.
class FakeClock : public Clock {
 public:
  std::uint32_t now = 0;
  std::vector<std::uint32_t> sleeps;
  std::uint32_t nowMs() override { return now; }
  void sleepMs(std::uint32_t ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
};

TEST(FramePacer, FastFrameWaitsForTheNextBoundary) {
  FakeClock clock;
  clock.now = 1000;
  FramePacer p(clock);
  p.start();             // thread clock 0
  clock.now = 1000 + 2;  // a frame that took 2 ms: t0 mod 16 = 2
  EXPECT_EQ(p.pace(), 1);
  EXPECT_EQ(p.threadClock(), 16u);  // slept to the boundary, 1 ms at a time
  EXPECT_EQ(clock.sleeps.size(), 14u);
  EXPECT_EQ(p.lastTickTime(), 16u);

  clock.sleeps.clear();
  clock.now += 8;  // an 8 ms frame: mod 8 is still early, so it sleeps to 32
  EXPECT_EQ(p.pace(), 1);
  EXPECT_EQ(p.threadClock(), 32u);
  EXPECT_EQ(clock.sleeps.size(), 8u);
}

TEST(FramePacer, LateInTheTickRoundsUpAndTheNextCallDoesNotWait) {
  FakeClock clock;
  FramePacer p(clock);
  p.start();
  clock.now = 16;
  EXPECT_EQ(p.pace(), 1);
  clock.now = 16 + 12;  // t0 mod 16 = 12; after the 1 ms sleep still in tick 1
  EXPECT_EQ(p.pace(), 1);
  EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>{1});
  EXPECT_EQ(p.lastTickTime(), 32u);  // stored ahead of the clock (29)

  clock.sleeps.clear();
  clock.now = 30;  // still below the stored boundary: no wait for a tick, only the late sleep
  EXPECT_EQ(p.pace(), 1);
  EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>{1});
  EXPECT_EQ(p.lastTickTime(), 32u);
}

TEST(FramePacer, LastTickAheadOfTheClockGivesOneUpdateAndMovesBack) {
  FakeClock clock;
  FramePacer p(clock);
  p.start();
  p.setLastTickTime(64);
  clock.now = 20;  // early in tick 1, L in tick 4: n is negative
  EXPECT_EQ(p.pace(), 1);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(p.lastTickTime(), 20u);
}

TEST(FramePacer, SleepCrossingTheBoundaryCountsTicks) {
  FakeClock clock;
  FramePacer p(clock);
  p.start();
  clock.now = 15;  // mod 15: the 1 ms sleep reaches 16, a new tick
  EXPECT_EQ(p.pace(), 1);
  EXPECT_EQ(p.lastTickTime(), 16u);
  clock.now = 16 + 16 + 16 + 9;  // two ticks later and late: sleep to 58, still tick 3 -> 64
  EXPECT_EQ(p.pace(), 3);
  EXPECT_EQ(p.lastTickTime(), 64u);
}

TEST(FramePacer, LongStallRunsThreeUpdatesNotMore) {
  FakeClock clock;
  FramePacer p(clock);
  p.start();
  clock.now = 100;  // 6 ticks passed, mod 4
  EXPECT_EQ(p.pace(), 3);
  EXPECT_EQ(p.lastTickTime(), 100u);
  clock.now = 100 + 16;
  EXPECT_EQ(p.pace(), 1);
}

TEST(FramePacer, FirstCallComparesWithTheStartAndTheClockWraps) {
  FakeClock clock;
  clock.now = 0xFFFFFFF0u;  // the system clock wraps during the run
  FramePacer p(clock);
  p.start();
  clock.now += 40;  // thread clock 40: tick 2, mod 8
  EXPECT_EQ(p.pace(), 2);
  EXPECT_TRUE(clock.sleeps.empty());
}

}  // namespace
}  // namespace pendulum
