/*
 * Finds which sector of a loaded world a point lies in and words the warning for a view that names
 * another one. viewWarning asks sectorHolding, which first gives the named sector the benefit of
 * the doubt, by outline or by nearness to a wall, and then searches the others by outline alone.
 * Sectors and walls count from 1 in the world's arrays, so 0 is free to mean no sector.
 */
#include "tools/view_place.h"

#include <cmath>
#include <cstdio>

#include "tools/world_file.h"

namespace torvel::viewplace {
namespace {

bool sectorHolds(const WorldModel& world, int sector, double x, double y) {
  if (sector < 1 || sector > world.sectorCount || sector > kMaxSectors) return false;
  const int count = world.wallCount[sector];
  std::vector<worldfile::WallEnds> walls;
  for (int w = 1; w <= count && w <= kMaxWalls; ++w) {
    const Wall& wall = world.walls[sector][w];
    const double m = wall.slope, b = wall.intercept;
    const double x1 = wall.xMin, x2 = wall.xMax;
    const worldfile::WallEnds e{x1, m * x1 + b, x2, m * x2 + b};
    // A wall whose line gives no finite end, or whose bounds are reversed, is left out of the
    // outline instead of spoiling the crossing count.
    if (!std::isfinite(e.y1) || !std::isfinite(e.y2) || wall.xMin > wall.xMax) continue;
    walls.push_back(e);
  }
  return worldfile::outlineHolds(walls, x, y);
}

std::string shownNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Names count from 0 and sectors from 1: sector 3 takes names[2]. Without a name for it, only the
// number is shown.
std::string sectorText(int sector, const std::vector<std::string>& names) {
  std::string out = "sector ";
  out += std::to_string(sector);
  if (sector >= 1 && static_cast<size_t>(sector) <= names.size()) {
    out += " (";
    out += names[static_cast<size_t>(sector) - 1];
    out += ')';
  }
  return out;
}

// (x, y) within a hundredth of a unit of one of the sector's walls.
bool onWallOf(const WorldModel& world, int sector, double x, double y) {
  if (sector < 1 || sector > world.sectorCount || sector > kMaxSectors) return false;
  for (int w = 1; w <= world.wallCount[sector] && w <= kMaxWalls; ++w) {
    const Wall& wall = world.walls[sector][w];
    if (!(x >= wall.xMin - 0.01 && x <= wall.xMax + 0.01)) continue;
    const double m = wall.slope, b = wall.intercept;
    // Dividing the vertical gap by sqrt(1 + m*m) gives the distance square to the wall: at slope
    // 1, a gap of 0.014 is a distance of about 0.0099 and still counts.
    if (std::fabs(m * x + b - y) / std::sqrt(1.0 + m * m) <= 0.01) return true;
  }
  return false;
}

}  // namespace

int sectorHolding(const WorldModel& world, double x, double y, int preferred) {
  // A preferred of 0 fails the range test of both helpers, so the search simply starts at sector
  // 1.
  if (sectorHolds(world, preferred, x, y) || onWallOf(world, preferred, x, y)) return preferred;
  const int count = world.sectorCount < kMaxSectors ? world.sectorCount : kMaxSectors;
  for (int s = 1; s <= count; ++s)
    if (s != preferred && sectorHolds(world, s, x, y)) return s;
  return 0;
}

std::string viewWarning(const WorldModel& world, const cli::View& view,
                        const std::vector<std::string>& sectorNames) {
  const double x = view.x, y = view.y;
  const int holder = sectorHolding(world, x, y, view.sector);
  // The test against 0 matters for a view that names sector 0: with no holder the two would be
  // equal and the warning would be lost.
  if (holder != 0 && holder == view.sector) return "";
  std::string where = "(";
  where += shownNumber(x);
  where += ", ";
  where += shownNumber(y);
  where += ')';
  const bool known = view.sector >= 1 && view.sector <= world.sectorCount;
  std::string text = "rvx: --view " + where + " lies in ";
  if (holder == 0) {
    text += "no sector";
    if (!known) text += "; the world has no sector " + std::to_string(view.sector);
  } else {
    text += sectorText(holder, sectorNames) + ", not in " + sectorText(view.sector, sectorNames);
    if (!known) text += ", which the world does not have";
  }
  return text;
}

}  // namespace torvel::viewplace
