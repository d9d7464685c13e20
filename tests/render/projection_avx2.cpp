// The wide caster's projection of rows with AVX2, as its variant is built,
// for the test that holds it against the double quotient. Run only where
// the processor has the instruction set.
#if defined(__x86_64__)
#include "render/lanes_avx2.h"

// The algorithm, over the operations above.
#include "render/caster_lanes.inc"

namespace torvel::lanes {
void projectRowsAvx2(const float* numerators, const float* distances, int32_t* rows, int count) {
  projectRowsLanes(numerators, distances, rows, count);
}
}  // namespace torvel::lanes
#endif
