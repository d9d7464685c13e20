// The frame-rate meter.
#pragma once

#include <cstdint>

namespace torvel {

// The total is kept in 64 bits: at tens of thousands of frames a second a
// 32-bit sum would wrap within hours of play and spoil the average.
struct FrameRateMeter {
  int32_t framesThisSecond = 0;
  int64_t totalFrames = 0;
  int32_t maxFramesPerSecond = 0;
  int32_t secondsCounted = 0;
  int32_t averageFramesPerSecond = 0;
};

// The handler of the one-second timer event.
void onSecondTick(FrameRateMeter& meter);
// Timer-event trampoline: context is the FrameRateMeter.
void onSecondTickEvent(void* context);
// Sets and returns averageFramesPerSecond: totalFrames / secondsCounted
// rounded half to even, 0 when no second has been counted.
int32_t computeAverage(FrameRateMeter& meter);

}  // namespace torvel
