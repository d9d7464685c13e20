// Where the live preview (rvx view) puts the viewer when the world it shows
// is rebuilt: at the same place while that place is still inside the new
// world, else at the new world's own start.
#pragma once

#include <cstdint>

#include "world/world_model.h"

namespace torvel::preview {

// Whether (x, y) lies inside sector `sector` of `world`: the sector is one of
// the world's (1 to its sectorCount, within the tables) and the point is
// inside the outline its walls make (even-odd, counted along the vertical
// line through the point; a wall takes its lower x end but not its upper, so
// a vertex two walls share counts once). A point on a wall may fall either
// way.
bool placeInside(const WorldModel& world, int16_t sector, float x, float y);

// The viewer of the rebuilt world: `current` (position, heading and sector
// kept, as the program left them) when its place is inside `rebuilt`, else
// the rebuilt world's own viewer. Says which in `kept`.
Viewer viewerAfterRebuild(const Viewer& current, const WorldModel& rebuilt, bool& kept);

}  // namespace torvel::preview
