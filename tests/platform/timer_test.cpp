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

TEST(MonotonicClockTime, SaysNotYetOnlyBeforeTheDeadline) {
  MonotonicClock clock;
  const uint64_t now = clock.nowNanoseconds();
  EXPECT_TRUE(clock.mayHaveReached(0));
  EXPECT_TRUE(clock.mayHaveReached(now));
  // A deadline an hour away is answered without a full reading on Linux.
  EXPECT_FALSE(clock.mayHaveReached(now + 3600000000000ull));
  for (uint64_t ahead = 1; ahead < 2000000000ull; ahead *= 3) {
    const uint64_t deadline = clock.nowNanoseconds() + ahead;
    if (!clock.mayHaveReached(deadline)) {
      EXPECT_LT(clock.nowNanoseconds(), deadline) << ahead;
    }
  }
}

// The nanosecond at which the k-th expiry of an n-tick period falls.
uint64_t expiryAt(uint64_t k, uint64_t ticks) {
  __extension__ typedef unsigned __int128 Wide;
  const Wide num = static_cast<Wide>(k) * ticks * 65536ull * 1000000000ull;
  return static_cast<uint64_t>((num + 1193182 - 1) / 1193182);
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

// A clock that answers "not yet" up to a nanosecond before each deadline
// it is asked about, and counts its full readings.
class CheapAnswerClock final : public Clock {
 public:
  uint64_t nowNanoseconds() override {
    ++readings;
    return now;
  }
  bool mayHaveReached(uint64_t deadline) override { return now + 1 >= deadline; }
  uint64_t now = 0;
  int readings = 0;
};

TEST(TimerClock, ReadInFullOnlyWhereAnExpiryMayHaveComeAndExactAtLongPeriods) {
  CheapAnswerClock clock;
  clock.now = 1ull << 62;  // far into the clock's range
  Pc pc{clock, nullptr};
  int calls = 0;
  startTimerEvent(
      pc, 86400, [](void* c) { ++*static_cast<int*>(c); }, &calls);
  const int atStart = clock.readings;
  const uint64_t start = 1ull << 62, one = expiryAt(1, 1572480), two = expiryAt(2, 1572480);
  for (uint64_t at : {start + 5, start + one - 2}) {
    clock.now = at;
    serviceTimer(pc);
  }
  EXPECT_EQ(clock.readings, atStart);  // answered cheaply
  const std::pair<uint64_t, int> steps[] = {
      {start + one - 1, 0}, {start + one, 1}, {start + two - 1, 1}, {start + two, 2}};
  for (auto [at, delivered] : steps) {
    clock.now = at;
    serviceTimer(pc);
    EXPECT_EQ(calls, delivered) << at - start;
  }
}

// A clock that says "may have" to every question, as the page's does.
class FullReadingClock final : public Clock {
 public:
  uint64_t nowNanoseconds() override {
    ++readings;
    return now;
  }
  uint64_t now = 0;
  int readings = 0;
};

// Questions at one spacing for 3.2 s of the clock: the one-second events
// are all delivered, each at most about twice the reading interval late (or a
// question, where questions are rarer), with readings about that interval
// apart (or one a question; or one every most questions, where questions
// come faster still).
TEST(SampledClockTime, ReadingsFollowTheQuestionsPaceAndDeadlinesAreNoticedSoon) {
  using Interval = std::pair<uint64_t, const char*>;
  for (auto [step, what] :
       {Interval{100, "100 ns"}, Interval{2000, "2 us"}, Interval{10000, "10 us"},
        Interval{200000, "200 us"}, Interval{1000000, "1 ms"}}) {
    FullReadingClock full;
    full.now = 1ull << 40;
    SampledClock clock;
    clock.attach(full);
    Pc pc{clock, nullptr};
    std::vector<uint64_t> delivered;
    struct Seen {
      std::vector<uint64_t>* times;
      FullReadingClock* clock;
    } seen{&delivered, &full};
    startTimerEvent(
        pc, 1,
        [](void* c) {
          auto* s = static_cast<Seen*>(c);
          s->times->push_back(s->clock->now);
        },
        &seen);
    const uint64_t start = full.now, duration = 3'200'000'000;
    const uint64_t questions = duration / step;
    const int atStart = full.readings;
    for (uint64_t i = 0; i < questions; ++i) {
      full.now += step;
      serviceTimer(pc);
    }
    ASSERT_EQ(delivered.size(), 3u) << what;  // 18 ticks of 54.9 ms apart
    const uint64_t late = std::max(2 * SampledClock::kReadingInterval, step) + step;
    for (size_t k = 0; k < delivered.size(); ++k) {
      const uint64_t due = start + expiryAt(k + 1, 18);
      EXPECT_GE(delivered[k], due) << what << ", event " << k;
      EXPECT_LE(delivered[k], due + late) << what << ", event " << k;
    }
    const uint64_t readings = uint64_t(full.readings - atStart);
    EXPECT_LE(readings,
              std::min(questions, duration / (SampledClock::kReadingInterval / 2) +
                                      questions / SampledClock::kMostQuestionsPerReading) +
                  20)
        << what;
    const uint64_t apart = clock.questionsPerReading() * step;
    if (clock.questionsPerReading() > 1 &&
        clock.questionsPerReading() < SampledClock::kMostQuestionsPerReading) {
      EXPECT_GE(apart, SampledClock::kReadingInterval / 2) << what;
      EXPECT_LE(apart, 2 * SampledClock::kReadingInterval) << what;
    }
    // Every question once the last reading has reached the deadline says "may".
    full.now = 5000;
    clock.nowNanoseconds();
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(clock.mayHaveReached(5000 - uint64_t(i))) << what;
  }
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
