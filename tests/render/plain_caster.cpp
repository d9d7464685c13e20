// The wide caster as built where there is no x86-64 (the page): plain
// vectors of 4 columns, no processor intrinsics. Here only for the tests.
#define TORVEL_PLAIN_VECTORS 1
#define TORVEL_LANES 4
#define TORVEL_ROW_CHUNK 16
#define TORVEL_LANE_ENTRY castFramePlain
#define TORVEL_PROJECT_ENTRY projectRowsPlain
#include "render/caster_lanes.inc"
