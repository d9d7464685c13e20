// The column caster: one frame of the first-person view, painted through
// fillBox straight into the screen.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "render/tables.h"
#include "world/world_model.h"

namespace torvel {

// The caster's record that outlives a frame: the wall number last accepted in
// each screen column (slot = column + 160; slot 320 is never used).
struct Caster {
  int16_t columnHitWall[321] = {};
};

void renderFrame(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                 int16_t quality);

// The direction, in angle steps (1 to 1279, never on an axis), of the ray cast
// through `column` (-160 to 159) with the viewer's heading `angle`.
int16_t columnRayAngle(const AngleTables& tables, int16_t angle, int column);

// The palette index (23 to 26) of a solid wall whose line has `slope`.
int16_t wallShade(float slope);

}  // namespace torvel
