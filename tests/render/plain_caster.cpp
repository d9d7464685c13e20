// The wide caster as built where there is no x86-64 (the page): plain
// vectors of 4 columns, no processor intrinsics. Here only for the tests.
#include "render/lanes_plain.h"

// The algorithm, over the operations above.
#include "render/caster_lanes.inc"

namespace torvel::lanes {
bool castFramePlain(const FrameJob& job) {
  return castFrameLanes(job);
}
void projectRowsPlain(const float* numerators, const float* distances, int32_t* rows, int count) {
  projectRowsLanes(numerators, distances, rows, count);
}
}  // namespace torvel::lanes
