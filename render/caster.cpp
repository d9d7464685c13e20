// The column caster. For every group of `quality` + 1 screen columns one ray
// crosses the floor plan from the viewer: in each sector it finds the nearest
// wall beyond the last opening passed, paints that sector's floor, and either
// carries on through an opening (painting the riser of a higher floor) or ends
// at a solid wall with the ceiling and the wall above the floors.
//
// Reals: every named real value is a single; each is formed by evaluating its
// formula in double and rounding once. Integer results of real formulas are
// rounded half to even from the double and saturated to 32 bits. Row
// arithmetic is 32-bit two's complement and wraps; heights wrap in 16 bits.
#include "render/caster.h"

#include <cmath>
#include <cstdint>

#include "render/caster_constants.h"

namespace torvel {
namespace {

using casting::isSectorSlot;
using casting::kCeilingColour;
using casting::kClipStart;
using casting::kColumnFirst;
using casting::kColumnLast;
using casting::kFarDistance;
using casting::kFullTurn;
using casting::kHorizonRow;
using casting::kMaxOpeningsPerColumn;
using casting::kQuarterTurn;
using casting::roundToInt32;

int32_t add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int signOf(float v) {
  return (v > 0.0f) - (v < 0.0f);
}

// A sector number outside the tables stands for an empty sector with floor 0.
int16_t floorOf(const WorldModel& world, int sector) {
  return isSectorSlot(sector) ? world.floorHeight[sector] : int16_t{0};
}

// A heading outside the tables is folded into one turn before any lookup.
int headingSlot(int16_t angle) {
  if (angle >= 0 && angle <= kFullTurn) return angle;
  return ((angle % kFullTurn) + kFullTurn) % kFullTurn;
}

// Rows below row 100 at which a height numerator lands at distance d.
int32_t project(int16_t numerator, float distance) {
  return roundToInt32(static_cast<double>(numerator) / static_cast<double>(distance));
}

}  // namespace

int16_t wallShade(float slope) {
  return casting::shadeOfSlope(slope);
}

int16_t columnRayAngle(const AngleTables& tables, int16_t angle, int column) {
  const int heading = headingSlot(angle);
  const float offset =
      column >= kColumnFirst && column <= kColumnLast ? tables.columnOffset(column) : 0.0f;
  int ray = roundToInt32(static_cast<double>(heading) + static_cast<double>(offset));
  if (ray < 0) ray += kFullTurn;
  if (ray > kFullTurn) ray -= kFullTurn;
  if (ray < 0 || ray > kFullTurn) ray = ((ray % kFullTurn) + kFullTurn) % kFullTurn;
  // Keep the ray off the axes, where the slope tables are degenerate.
  if (ray == 0 || ray == kQuarterTurn || ray == 2 * kQuarterTurn || ray == 3 * kQuarterTurn)
    ray += 1;
  if (ray == kFullTurn) ray = kFullTurn - 1;
  return static_cast<int16_t>(ray);
}

namespace {

// The viewer's place and heading, as every ray of a frame reads them.
struct FrameView {
  double cosHeading;
  double sinHeading;
  double viewX;
  double viewY;
};

// A column's ray: the quadrant it points into and its line y = slope x + b.
struct ColumnRay {
  int xSign;
  int ySign;
  double slope;
  double intercept;
};

ColumnRay columnRay(const AngleTables& tables, const Viewer& viewer, const FrameView& view,
                    int column) {
  const int rayAngle = columnRayAngle(tables, viewer.angle, column);
  ColumnRay ray{};
  if (rayAngle <= kQuarterTurn) {
    ray.xSign = 1, ray.ySign = 1;
  } else if (rayAngle <= 2 * kQuarterTurn) {
    ray.xSign = -1, ray.ySign = 1;
  } else if (rayAngle <= 3 * kQuarterTurn) {
    ray.xSign = -1, ray.ySign = -1;
  } else {
    ray.xSign = 1, ray.ySign = -1;
  }
  const float raySlope = tables.tanTable[rayAngle];
  const float rayIntercept =
      static_cast<float>(-static_cast<double>(raySlope) * view.viewX + view.viewY);
  ray.slope = raySlope;
  ray.intercept = rayIntercept;
  return ray;
}

// The nearest wall of `sector` that the ray meets beyond `lowerBound`, along
// the view direction; kFarDistance when it meets none. The wall met is noted
// in `hitWall` and its slope in `shadeSlope`, which otherwise keep what they
// held.
float nearestWall(const WorldModel& world, int sector, const ColumnRay& ray, const FrameView& view,
                  float lowerBound, int16_t& hitWall, float& shadeSlope) {
  float nearest = kFarDistance;
  if (!isSectorSlot(sector)) return nearest;
  const int count = world.wallCount[sector] < kMaxWalls ? world.wallCount[sector] : kMaxWalls;
  const Wall* walls = world.walls[sector];
  for (int w = 1; w <= count; ++w) {
    const Wall& wall = walls[w];
    const double wallSlope = wall.slope;
    const double denominator = wallSlope - ray.slope;
    if (denominator == 0.0) continue;  // parallel: the lines never meet
    const float crossX = static_cast<float>((ray.intercept - wall.intercept) / denominator);
    const double crossXD = crossX;
    if (!(static_cast<double>(wall.xMin) <= crossXD && crossXD <= static_cast<double>(wall.xMax)))
      continue;
    const float dx = static_cast<float>(crossXD - view.viewX);
    if (signOf(dx) != ray.xSign) continue;
    const float crossY = static_cast<float>(wallSlope * crossXD + wall.intercept);
    const float dy = static_cast<float>(static_cast<double>(crossY) - view.viewY);
    if (signOf(dy) != ray.ySign) continue;
    // Measured along the view direction, not along the ray.
    const float distance = static_cast<float>(std::fabs(view.cosHeading * static_cast<double>(dx) +
                                                        view.sinHeading * static_cast<double>(dy)));
    if (lowerBound < distance && distance < nearest) {
      nearest = distance;
      hitWall = static_cast<int16_t>(w);
      shadeSlope = wall.slope;
    }
  }
  return nearest;
}

// One column group, x1 to x2, bottom up: each sector's floor and riser as the
// ray passes them, then the ceiling and the solid wall. `shadeSlope` carries
// the slope of the last wall met from column to column.
void castColumn(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                const FrameView& view, int column, int32_t boxWidth, float& shadeSlope) {
  Viewer& viewer = world.viewer;
  const int32_t x1 = column + 160;
  const int32_t x2 = x1 + boxWidth;
  const ColumnRay ray = columnRay(tables, viewer, view, column);

  viewer.eyeHeight = floorOf(world, viewer.sector);
  const int16_t eye = viewer.eyeHeight;
  int16_t& hitWall = caster.columnHitWall[x1];

  int sector = viewer.sector;
  float lowerBound = 0.0f;
  float nearest = kFarDistance;
  int32_t clip = kClipStart;

  for (int openings = 0;; ++openings) {
    nearest = nearestWall(world, sector, ray, view, lowerBound, hitWall, shadeSlope);

    // The floor of this sector, from just above what is painted up to its
    // far edge.
    const int32_t floorTop = project(casting::floorNumerator(floorOf(world, sector), eye), nearest);
    if (floorTop <= clip) {
      fillBox(pc, x1, add32(floorTop, kHorizonRow), x2, add32(clip, kHorizonRow),
              static_cast<int16_t>(casting::floorColour(sector)));
      clip = sub32(floorTop, 1);
    }

    // The wall that ended the ray here is the one last recorded for the
    // column, which may come from an earlier sector or frame.
    const int w = hitWall;
    int neighbour = 0;
    if (isSectorSlot(sector) && w >= 0 && w < kWallSlots)
      neighbour = world.walls[sector][w].neighbour;
    if (neighbour <= 0 || neighbour >= kSectorSlots || openings == kMaxOpeningsPerColumn) break;

    // The riser up to a higher floor beyond the opening; a lower floor
    // projects below the clip row and paints nothing here.
    const int32_t riserTop =
        project(casting::floorNumerator(world.floorHeight[neighbour], eye), nearest);
    if (riserTop <= clip) {
      fillBox(pc, x1, add32(riserTop, kHorizonRow), x2, add32(clip, kHorizonRow),
              static_cast<int16_t>(casting::riserColour(neighbour)));
      clip = sub32(riserTop, 1);
    }
    sector = neighbour;
    lowerBound = nearest;
  }

  // Ceiling from above the screen, then the solid wall down to the floors.
  const int32_t wallTopRow =
      sub32(kHorizonRow, project(casting::ceilingNumerator(world.ceilingHeight, eye), nearest));
  const int32_t clipRow = add32(clip, kHorizonRow);
  if (wallTopRow <= clipRow) {
    fillBox(pc, x1, -1, x2, wallTopRow, kCeilingColour);
    fillBox(pc, x1, wallTopRow, x2, clipRow, wallShade(shadeSlope));
  } else {
    fillBox(pc, x1, -1, x2, clipRow, kCeilingColour);
  }
}

}  // namespace

void renderFrame(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                 int16_t quality) {
  // A negative quality would never advance; it draws as the finest.
  const int32_t boxWidth = quality < 0 ? 0 : quality;
  const int columnStep = static_cast<int>(boxWidth) + 1;

  const Viewer& viewer = world.viewer;
  const int heading = headingSlot(viewer.angle);
  const FrameView view{tables.cosTable[heading], tables.sinTable[heading], viewer.x, viewer.y};
  float shadeSlope = 0.0f;
  for (int column = kColumnFirst; column <= kColumnLast; column += columnStep)
    castColumn(pc, world, tables, caster, view, column, boxWidth, shadeSlope);
}

}  // namespace torvel
