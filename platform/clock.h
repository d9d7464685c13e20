// Clocks that drive the emulated PC's periodic timer event.
#pragma once

#include <cstdint>

namespace torvel {

// A source of monotonic time in nanoseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t nowNanoseconds() = 0;
};

// The machine's monotonic clock.
class MonotonicClock final : public Clock {
 public:
  uint64_t nowNanoseconds() override;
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
