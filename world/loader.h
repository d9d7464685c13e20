// The world file loader.
#pragma once

#include <string>

#include "platform/pc.h"
#include "world/world_model.h"

namespace torvel {

// Loads the world file `name` of the current folder into `world`. A refused
// file prints "Invalid File Format", waits for a key and leaves `world` as it
// was (ceilingHeight aside, which every load resets to 0).
void loadWorld(Pc& pc, WorldModel& world, const char* name);

enum class WorldLoadVerdict {
  Loaded,   // the file was read into the model
  Skipped,  // the name was NULL: nothing opened
  Refused,  // wrong magic, or numbers outside the tables: the model is unchanged
};

// Everything loadWorld does except the refusal's message and wait. `reason`,
// when given, receives a short description of a refusal.
WorldLoadVerdict readWorldFile(Pc& pc, WorldModel& world, const char* name,
                               std::string* reason = nullptr);

}  // namespace torvel
