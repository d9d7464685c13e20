#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/pc.h"

namespace torvel {
namespace {

TEST(TimerPeriod, IsEighteenTicksPerSecondPlusAFifthRounded) {
  const std::pair<int32_t, uint32_t> cases[] = {{1, 18}, {2, 36},  {3, 55},   {4, 73},
                                                {5, 91}, {7, 127}, {8, 146},  {86400, 1572480},
                                                {0, 0},  {-1, 0},  {86401, 0}};
  for (auto [n, ticks] : cases) EXPECT_EQ(timerPeriodTicks(n), ticks) << n;
}

TEST(VirtualClockTime, MovesOnlyWhenAdvanced) {
  VirtualClock clock;
  clock.advanceSeconds(1.5);
  clock.advanceSeconds(-2.0);  // time never goes back
  EXPECT_EQ(clock.nowNanoseconds(), 1500000000u);
}

// The nanosecond at which the k-th expiry of an n-tick period falls.
uint64_t expiryAt(uint64_t k, uint64_t ticks) {
  const uint64_t num = k * ticks * 65536ull * 1000000000ull;
  return (num + 1193182 - 1) / 1193182;
}

struct Timer : ::testing::Test {
  VirtualClock clock;
  Pc pc{clock, nullptr};
  std::vector<uint64_t> calls;  // clock time of every handler run
  uint64_t handlerTakes = 0;    // clock time the next run spends
  bool callPlatform = false;
  int depth = 0, deepest = 0;

  static void handler(void* context) {
    auto& t = *static_cast<Timer*>(context);
    t.deepest = std::max(t.deepest, ++t.depth);
    t.calls.push_back(t.clock.nowNanoseconds());
    t.clock.advanceNanoseconds(t.handlerTakes);
    t.handlerTakes = 0;
    if (t.callPlatform) readKeyNoWait(t.pc);  // a boundary inside the handler
    --t.depth;
  }
  void advanceTo(uint64_t ns) {
    clock.advanceNanoseconds(ns - clock.nowNanoseconds());
    serviceTimer(pc);
  }
};

TEST_F(Timer, FirstExpiryAfterEighteenTicksAndPiledUpExpiriesMerge) {
  clock.advanceNanoseconds(1000);
  startTimerEvent(pc, 1, &Timer::handler, this);
  const uint64_t start = 1000, one = expiryAt(1, 18);
  EXPECT_EQ(one, 988657221u);  // 0.98866 s
  advanceTo(start + one - 1);
  EXPECT_TRUE(calls.empty());
  advanceTo(start + one);
  EXPECT_EQ(calls.size(), 1u);
  advanceTo(start + expiryAt(4, 18) + 5);  // three expiries, one delivery
  EXPECT_EQ(calls.size(), 2u);
  advanceTo(start + expiryAt(5, 18));
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Timer, NeverNestedAndALongHandlerIsFollowedAtOnceThenKeepsThePeriod) {
  startTimerEvent(pc, 1, &Timer::handler, this);
  callPlatform = true;
  handlerTakes = expiryAt(3, 18) - expiryAt(1, 18) - 10;  // past the next expiry
  advanceTo(expiryAt(1, 18));
  ASSERT_EQ(calls.size(), 2u);  // the second run followed the first's return
  EXPECT_EQ(calls[1], expiryAt(3, 18) - 10);
  EXPECT_EQ(deepest, 1);
  advanceTo(expiryAt(3, 18) - 1);
  EXPECT_EQ(calls.size(), 2u);
  advanceTo(expiryAt(3, 18));  // on the clock's period, not the handler's end
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Timer, RefusedIntervalsStartNothingAndOperationsDeliver) {
  startTimerEvent(pc, 0, &Timer::handler, this);
  startTimerEvent(pc, 86401, &Timer::handler, this);
  EXPECT_FALSE(pc.timer.started);

  startTimerEvent(pc, 2, &Timer::handler, this);
  clock.advanceNanoseconds(expiryAt(1, 36));
  printLine(pc, "x");  // any platform call is a boundary
  EXPECT_EQ(calls.size(), 1u);
  clock.advanceNanoseconds(expiryAt(1, 36));
  for (int i = 0; i < 255; ++i) fillBox(pc, 0, 0, 0, 0, 1);
  EXPECT_EQ(calls.size(), 1u);  // fillBox looks only every 256th call
  fillBox(pc, 0, 0, 0, 0, 1);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace torvel
