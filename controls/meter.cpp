// Placeholder: the meter is being written.
#include "controls/meter.h"

namespace torvel {
void onSecondTick(FrameRateMeter&) {}
void onSecondTickEvent(void* context) { onSecondTick(*static_cast<FrameRateMeter*>(context)); }
int32_t computeAverage(FrameRateMeter&) { return 0; }
}  // namespace torvel
