// The wide caster with what every processor of the target has: SSE2 on
// x86-64, plain vectors elsewhere. 4 columns a group.
#if defined(__x86_64__)
#include "render/lanes_sse2.h"
#else
#include "render/lanes_plain.h"
#endif

// The algorithm, over the operations above.
#include "render/caster_lanes.inc"

namespace torvel::lanes {
bool castFrameBaseline(const FrameJob& job) {
  return castFrameLanes(job);
}
void projectRowsBaseline(const float* numerators, const float* distances, int32_t* rows,
                         int count) {
  projectRowsLanes(numerators, distances, rows, count);
}
}  // namespace torvel::lanes
