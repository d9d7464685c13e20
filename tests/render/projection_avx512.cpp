// The wide caster's projection of rows with AVX-512, as its variant is built,
// for the test that holds it against the double quotient. Run only where
// the processor has the instruction set.
#if defined(__x86_64__)
#define TORVEL_LANES 16
#define TORVEL_ROW_CHUNK 64
#define TORVEL_LANE_ENTRY castFrameTestAvx512
#define TORVEL_PROJECT_ENTRY projectRowsAvx512
#include "render/caster_lanes.inc"
#endif
