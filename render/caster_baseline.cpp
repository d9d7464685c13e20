// The wide caster with what every processor of the target has (SSE2 on
// x86-64, the generic vectors elsewhere): 4 columns a group.
#define TORVEL_LANES 4
#define TORVEL_ROW_CHUNK 16
#define TORVEL_LANE_ENTRY castFrameBaseline
#include "render/caster_lanes.inc"
