// Turning and walking the viewer, with collision against the walls of its
// sector and passage through openings.
#pragma once

#include <cstdint>

#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {

void turnViewer(WorldModel& world, int16_t delta);
void moveViewer(WorldModel& world, const AngleTables& tables, int16_t distance);

}  // namespace torvel
