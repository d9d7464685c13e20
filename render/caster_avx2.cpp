// The wide caster with AVX2: 8 columns a group. This file alone is compiled
// for that instruction set (render/CMakeLists.txt); it runs only where the
// processor reports it.
#if defined(__x86_64__)
#include "render/lanes_avx2.h"

// The algorithm, over the operations above.
#include "render/caster_lanes.inc"

namespace torvel::lanes {
bool castFrameAvx2(const FrameJob& job) {
  return castFrameLanes(job);
}
void projectRowsAvx2(const float* numerators, const float* distances, int32_t* rows, int count) {
  projectRowsLanes(numerators, distances, rows, count);
}
}  // namespace torvel::lanes
#endif
