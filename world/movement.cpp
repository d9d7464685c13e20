// Turning and walking. Every named intermediate is a single; each formula is
// evaluated in double and rounded once to a single when it is stored, and the
// integer wall bounds are compared with the reals in double.
#include "world/movement.h"

#include <cmath>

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

// The crossing of the wall's line with the line of the step, y = t * x + c,
// taken as met when it lies within the wall's x bounds and within the step's
// box, all inclusive. A wall parallel to that line has no crossing point.
bool lineOfStepMeets(const Wall& wall, float t, float c, float xLo, float xHi, float yLo,
                     float yHi) {
  const double denominator = static_cast<double>(wall.slope) - static_cast<double>(t);
  if (denominator == 0.0) return false;
  const float crossX =
      rounded((static_cast<double>(c) - static_cast<double>(wall.intercept)) / denominator);
  const float crossY = rounded(static_cast<double>(wall.slope) * static_cast<double>(crossX) +
                               static_cast<double>(wall.intercept));
  return static_cast<double>(crossX) >= static_cast<double>(wall.xMin) &&
         static_cast<double>(crossX) <= static_cast<double>(wall.xMax) && xLo <= crossX &&
         crossX <= xHi && yLo <= crossY && crossY <= yHi;
}

// The line of the step loses all precision near the headings on an axis
// (the tangent there is in the millions) and the step's box can have no
// width, so the test above can miss a wall that the step plainly crosses.
// This second test works from the step's two ends instead: the step crosses
// the wall's line when its ends lie on different sides of it (or the far end
// on it), and meets the wall when the crossing lies within the wall's x
// bounds. A step that starts on the line is left to the first test, so a
// viewer standing on a wall can always step off it. Walls with a non-finite
// slope or intercept are left to the first test as well.
bool stepCrossesWall(const Wall& wall, double x0, double y0, double x1, double y1) {
  const double m = wall.slope;
  const double b = wall.intercept;
  if (!std::isfinite(m) || !std::isfinite(b)) return false;
  const double s0 = (m * x0 + b) - y0;
  const double s1 = (m * x1 + b) - y1;
  const bool crosses = s0 != 0.0 && ((s0 > 0.0 && s1 <= 0.0) || (s0 < 0.0 && s1 >= 0.0));
  if (!crosses) return false;
  const double crossX = x0 + (x1 - x0) * (s0 / (s0 - s1));
  return static_cast<double>(wall.xMin) <= crossX && crossX <= static_cast<double>(wall.xMax);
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
  // The step runs from (x0, y0) to (x1, y1); a solid wall that puts the
  // viewer back does not change it.
  const double x0 = v.previousX;
  const double y0 = v.previousY;
  const double x1 = v.x;
  const double y1 = v.y;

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
    if (!lineOfStepMeets(wall, t, c, xLo, xHi, yLo, yHi) && !stepCrossesWall(wall, x0, y0, x1, y1))
      continue;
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
