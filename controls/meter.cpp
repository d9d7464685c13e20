// The frame-rate meter: the main loop counts frames, the one-second timer
// event folds them into total, maximum and seconds.
#include "controls/meter.h"

namespace torvel {

namespace {
// 32-bit two's complement addition that wraps instead of overflowing.
int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int64_t wrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
}  // namespace

void onSecondTick(FrameRateMeter& meter) {
  meter.totalFrames = wrappingAdd(meter.totalFrames, static_cast<int64_t>(meter.framesThisSecond));
  if (meter.framesThisSecond > meter.maxFramesPerSecond)
    meter.maxFramesPerSecond = meter.framesThisSecond;
  meter.framesThisSecond = 0;
  meter.secondsCounted = wrappingAdd(meter.secondsCounted, 1);
}

void onSecondTickEvent(void* context) {
  onSecondTick(*static_cast<FrameRateMeter*>(context));
}

int32_t computeAverage(FrameRateMeter& meter) {
  int64_t total = meter.totalFrames;
  int64_t seconds = meter.secondsCounted;
  int64_t average = 0;
  if (seconds != 0) {  // no completed second: the average shows 0
    if (seconds < 0) {
      total = static_cast<int64_t>(0u - static_cast<uint64_t>(total));  // wraps, no overflow
      seconds = -seconds;
    }
    // Floor division, then the remainder decides: above half rounds up,
    // exactly half goes to the even neighbour.
    int64_t quotient = total / seconds;
    int64_t remainder = total % seconds;
    if (remainder < 0) {
      quotient -= 1;
      remainder += seconds;
    }
    if (2 * remainder > seconds || (2 * remainder == seconds && (quotient & 1) != 0)) quotient += 1;
    average = quotient;
  }
  // A total of more than 2^31 frames a second on average (or a count of
  // seconds wrapped negative after 2^31 of them) saturates.
  if (average > INT32_MAX) average = INT32_MAX;
  if (average < INT32_MIN) average = INT32_MIN;
  meter.averageFramesPerSecond = static_cast<int32_t>(average);
  return meter.averageFramesPerSecond;
}

}  // namespace torvel
