// The wide caster with AVX2: 8 columns a group. This file alone is compiled
// for that instruction set; it runs only where the processor reports it.
#if defined(__x86_64__)
#define TORVEL_LANES 8
#define TORVEL_ROW_CHUNK 32
#define TORVEL_LANE_ENTRY castFrameAvx2
#include "render/caster_lanes.inc"
#endif
