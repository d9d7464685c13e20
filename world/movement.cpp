// Turning and walking. Every named intermediate is a single; each formula is
// evaluated in double and rounded once to a single when it is stored, and the
// integer wall bounds are compared with the reals in double.
#include "world/movement.h"

namespace torvel {
namespace {

// Adds with 16-bit wrapping, then brings the heading back into 0 to 1280
// (1280 itself stays).
int16_t wrappedHeading(int16_t angle, int16_t delta) {
  const uint16_t sum =
      static_cast<uint16_t>(static_cast<uint16_t>(angle) + static_cast<uint16_t>(delta));
  int a = static_cast<int16_t>(sum);
  while (a > kAngleSteps) a -= kAngleSteps;
  while (a < 0) a += kAngleSteps;
  return static_cast<int16_t>(a);
}

float rounded(double value) {
  return static_cast<float>(value);
}

}  // namespace

void turnViewer(WorldModel& world, int16_t delta) {
  world.viewer.angle = wrappedHeading(world.viewer.angle, delta);
}

void moveViewer(WorldModel& world, const AngleTables& tables, int16_t distance) {
  Viewer& v = world.viewer;
  // The heading is kept within the tables by turning and loading; a stray one
  // is looked up as the same direction within them.
  const int a = wrappedHeading(v.angle, 0);

  const float dx = rounded(static_cast<double>(distance) * static_cast<double>(tables.cosTable[a]));
  const float dy = rounded(static_cast<double>(distance) * static_cast<double>(tables.sinTable[a]));
  v.previousX = v.x;
  v.previousY = v.y;

  // The line of the step, y = t * x + c, through the position before the step.
  const float t = tables.tanTable[a];
  const float c =
      rounded(static_cast<double>(v.y) - static_cast<double>(t) * static_cast<double>(v.x));
  const int s = v.sector;

  v.x = rounded(static_cast<double>(v.x) - static_cast<double>(dx));
  v.y = rounded(static_cast<double>(v.y) - static_cast<double>(dy));

  const float xLo = v.x < v.previousX ? v.x : v.previousX;
  const float xHi = v.x < v.previousX ? v.previousX : v.x;
  const float yLo = v.y < v.previousY ? v.y : v.previousY;
  const float yHi = v.y < v.previousY ? v.previousY : v.y;

  // Only the walls of the sector that held the viewer are tested; a sector
  // outside the tables has none.
  if (s < 0 || s > kMaxSectors) return;
  int count = world.wallCount[s];
  if (count > kMaxWalls) count = kMaxWalls;
  for (int w = 1; w <= count; ++w) {
    const Wall& wall = world.walls[s][w];
    const double denominator = static_cast<double>(wall.slope) - static_cast<double>(t);
    // A wall parallel to the step has no crossing point: it is not met.
    if (denominator == 0.0) continue;
    const float crossX =
        rounded((static_cast<double>(c) - static_cast<double>(wall.intercept)) / denominator);
    const float crossY = rounded(static_cast<double>(wall.slope) * static_cast<double>(crossX) +
                                 static_cast<double>(wall.intercept));
    const bool met = static_cast<double>(crossX) >= static_cast<double>(wall.xMin) &&
                     static_cast<double>(crossX) <= static_cast<double>(wall.xMax) &&
                     xLo <= crossX && crossX <= xHi && yLo <= crossY && crossY <= yHi;
    if (!met) continue;
    if (wall.neighbour != 0) {
      v.sector = wall.neighbour;
      return;
    }
    // A solid wall undoes the whole step; the remaining walls are still
    // tested against the same step.
    v.x = v.previousX;
    v.y = v.previousY;
  }
}

}  // namespace torvel
