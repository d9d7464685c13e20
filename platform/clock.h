// Clocks that drive the emulated PC's periodic timer event.
#pragma once

#include <cstdint>

namespace torvel {

// A source of monotonic time in nanoseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t nowNanoseconds() = 0;
  // False where the clock has not reached `deadlineNanoseconds` yet, found
  // without a full reading; true where it may have (nowNanoseconds tells).
  virtual bool mayHaveReached(uint64_t deadlineNanoseconds) {
    (void)deadlineNanoseconds;
    return true;
  }
};

// The machine's monotonic clock.
class MonotonicClock final : public Clock {
 public:
  MonotonicClock();
  uint64_t nowNanoseconds() override;
  // Answers from the system's coarse clock (the monotonic time at its last
  // tick, never ahead of the full reading and far cheaper to read) wherever
  // that lies more than `coarseSlack_` short of the deadline.
  bool mayHaveReached(uint64_t deadlineNanoseconds) override;

 private:
  uint64_t coarseSlack_ = 0;  // 0: no coarse clock, every answer is true
};

// A clock whose full reading costs far more than a question: it answers "not
// yet" from its last reading for a number of questions after that reading,
// and asks the clock beneath at the next. The number follows how fast the
// questions come, so that the readings the questions ask for come about
// kReadingInterval apart: it doubles (up to kMostQuestionsPerReading) where
// they came less than half that apart, and halves (down to 1) where more
// than twice. A deadline is therefore noticed at most about twice
// kReadingInterval late, or at the next question where questions are rarer.
// Every reading goes through to the clock beneath.
class SampledClock final : public Clock {
 public:
  static constexpr uint64_t kReadingInterval = 50'000;  // nanoseconds
  static constexpr uint32_t kMostQuestionsPerReading = 64;

  void attach(Clock& full) { full_ = &full; }
  uint64_t nowNanoseconds() override;
  bool mayHaveReached(uint64_t deadlineNanoseconds) override;
  // The questions answered from a reading before the next is asked for.
  uint32_t questionsPerReading() const { return perReading_; }

 private:
  Clock* full_ = nullptr;
  uint64_t last_ = 0;       // the last reading
  uint32_t questions_ = 0;  // answered from it since
  uint32_t perReading_ = 1;
  bool asked_ = false;    // a question asked for the coming reading
  uint64_t askedAt_ = 0;  // the last reading a question asked for
};

// A clock that only moves when told to; tests and scripted runs advance it.
class VirtualClock final : public Clock {
 public:
  uint64_t nowNanoseconds() override { return now_; }
  void advanceNanoseconds(uint64_t ns) { now_ += ns; }
  void advanceSeconds(double seconds);

 private:
  uint64_t now_ = 0;
};

}  // namespace torvel
