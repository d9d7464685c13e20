#include "platform/clock.h"

#include <cmath>
#include <ctime>

namespace torvel {

uint64_t MonotonicClock::nowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void VirtualClock::advanceSeconds(double seconds) {
  if (!(seconds > 0.0)) return;  // also NaN
  double ns = std::nearbyint(seconds * 1e9);
  if (ns >= 1.8e19) ns = 1.8e19;
  advanceNanoseconds(static_cast<uint64_t>(ns));
}

}  // namespace torvel
