#include "platform/clock.h"

#include <cmath>
#include <ctime>

namespace torvel {
namespace {

uint64_t nanoseconds(const timespec& t) {
  return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace

MonotonicClock::MonotonicClock() {
#if defined(CLOCK_MONOTONIC_COARSE)
  // The coarse clock trails the full one by less than a tick of the system;
  // two ticks leave room for a tick handled late. A clock that is missing,
  // or too coarse to save readings, is not used.
  timespec resolution{};
  timespec now{};
  if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) == 0 &&
      clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    const uint64_t tick = nanoseconds(resolution);
    if (tick > 0 && tick <= 20000000) coarseSlack_ = 2 * tick;
  }
#endif
}

uint64_t MonotonicClock::nowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return nanoseconds(now);
}

bool MonotonicClock::mayHaveReached(uint64_t deadlineNanoseconds) {
#if defined(CLOCK_MONOTONIC_COARSE)
  timespec coarse{};
  if (coarseSlack_ != 0 && clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse) == 0) {
    const uint64_t at = nanoseconds(coarse);
    if (at < deadlineNanoseconds && deadlineNanoseconds - at > coarseSlack_) return false;
  }
#endif
  (void)deadlineNanoseconds;
  return true;
}

uint64_t SampledClock::nowNanoseconds() {
  if (full_ == nullptr) return 0;
  const uint64_t now = full_->nowNanoseconds();
  if (asked_) {
    // How far apart the readings the questions asked for came.
    asked_ = false;
    const uint64_t apart = now >= askedAt_ ? now - askedAt_ : 0;
    if (apart < kReadingInterval / 2 && perReading_ < kMostQuestionsPerReading)
      perReading_ *= 2;
    else if (apart > kReadingInterval * 2 && perReading_ > 1)
      perReading_ /= 2;
    askedAt_ = now;
  }
  last_ = now;
  questions_ = 0;
  return now;
}

bool SampledClock::mayHaveReached(uint64_t deadlineNanoseconds) {
  if (full_ == nullptr || last_ >= deadlineNanoseconds) return true;
  if (++questions_ < perReading_) return false;
  questions_ = 0;
  asked_ = true;
  return full_->mayHaveReached(deadlineNanoseconds);
}

void VirtualClock::advanceSeconds(double seconds) {
  if (!(seconds > 0.0)) return;  // also NaN
  double ns = std::nearbyint(seconds * 1e9);
  if (ns >= 1.8e19) ns = 1.8e19;
  advanceNanoseconds(static_cast<uint64_t>(ns));
}

}  // namespace torvel
