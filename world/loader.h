// The world file loader.
#pragma once

#include "platform/pc.h"
#include "world/world_model.h"

namespace torvel {

// Loads the world file `name` of the current folder into `world`. A refused
// file prints "Invalid File Format", waits for a key and leaves `world` as it
// was (ceilingHeight aside, which every load resets to 0).
void loadWorld(Pc& pc, WorldModel& world, const char* name);

}  // namespace torvel
