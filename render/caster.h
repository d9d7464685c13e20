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

}  // namespace torvel
