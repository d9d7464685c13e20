// The wide caster with AVX-512 (F, BW, DQ, VL, CD): 16 columns a group. This file
// alone is compiled for that instruction set; it runs only where the
// processor reports it.
#if defined(__x86_64__)
#define TORVEL_LANES 16
#define TORVEL_ROW_CHUNK 64
#define TORVEL_LANE_ENTRY castFrameAvx512
#include "render/caster_lanes.inc"
#endif
