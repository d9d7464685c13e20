// Where a view really stands: the sector whose walls enclose its point, by
// the outline the walls draw on the plan. rvx render, walk and view warn on
// standard error when a --view names another sector (or a point no sector
// holds); they still draw what was asked, since the viewer can get there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli.h"
#include "world/world_model.h"

namespace torvel::viewplace {

// The sector (1 to sectorCount) whose walls enclose (x, y), 0 if none does.
// `preferred` is tried first, so that a point on a shared wall keeps the
// sector it was given.
int sectorHolding(const WorldModel& world, double x, double y, int preferred = 0);

// Empty when the view's sector holds the view's point; otherwise the warning,
// one line without its end: "rvx: --view (10, 20) lies in sector 3 (hall), not
// in sector 2 (kitchen)", "rvx: --view (10, 20) lies in no sector" ("...; the
// world has no sector 7"), or "..., not in sector 7, which the world does not
// have". `sectorNames` (sector n is
// sectorNames[n - 1]) adds the names when the world came from a source.
std::string viewWarning(const WorldModel& world, const cli::View& view,
                        const std::vector<std::string>& sectorNames = {});

}  // namespace torvel::viewplace
