// The wide caster with WebAssembly's 128-bit vectors (simd128): 4 columns a
// group. Built where the module is compiled for them (the page's, -msimd128);
// elsewhere this file compiles to nothing.
#if defined(__wasm_simd128__)
#include "render/lanes_wasm.h"

// The algorithm, over the operations above.
#include "render/caster_lanes.inc"

namespace torvel::lanes {
bool castFrameSimd128(const FrameJob& job) {
  return castFrameLanes(job);
}
void projectRowsSimd128(const float* numerators, const float* distances, int32_t* rows, int count) {
  projectRowsLanes(numerators, distances, rows, count);
}
}  // namespace torvel::lanes
#endif
