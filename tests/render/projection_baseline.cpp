// The wide caster's projection of rows with SSE2, as its variant is built,
// for the test that holds it against the double quotient. Run only where
// the processor has the instruction set.
#if defined(__x86_64__)
#define TORVEL_LANES 4
#define TORVEL_ROW_CHUNK 16
#define TORVEL_LANE_ENTRY castFrameTestBaseline
#define TORVEL_PROJECT_ENTRY projectRowsBaseline
#include "render/caster_lanes.inc"
#endif
