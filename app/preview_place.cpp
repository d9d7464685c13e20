/*
 * Keeps the viewer across a rebuild when an odd number of its sector's walls pass above its y at
 * its x, else takes the new world's viewer.
 */
#include "app/preview_place.h"

#include <algorithm>

namespace torvel::preview {

bool placeInside(const WorldModel& world, int16_t sector, float x, float y) {
  // Must come first: sector indexes wallCount and walls below.
  if (sector < 1 || sector > world.sectorCount || sector > kMaxSectors) return false;
  const int walls = std::clamp<int>(world.wallCount[sector], 0, kMaxWalls);
  const double px = x;
  const double py = y;
  bool inside = false;
  for (int w = 1; w <= walls; ++w) {
    const Wall& wall = world.walls[sector][w];
    const double lo = std::min(wall.xMin, wall.xMax);
    const double hi = std::max(wall.xMin, wall.xMax);
    // A wall with equal x ends spans nothing, so its slope is never used; a NaN px skips every
    // wall.
    if (!(px >= lo && px < hi)) continue;
    const double wallY = static_cast<double>(wall.slope) * px + static_cast<double>(wall.intercept);
    if (wallY > py) inside = !inside;
  }
  return inside;
}

Viewer viewerAfterRebuild(const Viewer& current, const WorldModel& rebuilt, bool& kept) {
  kept = placeInside(rebuilt, current.sector, current.x, current.y);
  return kept ? current : rebuilt.viewer;
}

}  // namespace torvel::preview
