// The wide caster's projection of rows with AVX2, as its variant is built,
// for the test that holds it against the double quotient. Run only where
// the processor has the instruction set.
#if defined(__x86_64__)
#define TORVEL_LANES 8
#define TORVEL_ROW_CHUNK 32
#define TORVEL_LANE_ENTRY castFrameTestAvx2
#define TORVEL_PROJECT_ENTRY projectRowsAvx2
#include "render/caster_lanes.inc"
#endif
