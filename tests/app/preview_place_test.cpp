// Where rvx view's preview puts the viewer when the world is rebuilt: the
// same place while it is still inside its sector, else the new world's start.
#include "app/preview_place.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace torvel::preview {
namespace {

// The walls of a polygon of whole-x vertices, as the source compiler makes
// them: one wall per edge, from the lower x to the higher.
void addSector(WorldModel& world, int sector,
               std::initializer_list<std::pair<int, float>> corners) {
  const auto* v = corners.begin();
  const int n = static_cast<int>(corners.size());
  for (int i = 0; i < n; ++i) {
    auto [x1, y1] = v[i];
    auto [x2, y2] = v[(i + 1) % n];
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    Wall& wall = world.walls[sector][i + 1];
    wall.xMin = x1;
    wall.xMax = x2;
    wall.slope = (y2 - y1) / static_cast<float>(x2 - x1);
    wall.intercept = y1 - wall.slope * static_cast<float>(x1);
  }
  world.wallCount[sector] = static_cast<int16_t>(n);
}

// A hall (sector 1), a room shaped like an L (sector 2) and a sector without
// walls (sector 3).
WorldModel threeSectors() {
  WorldModel world;
  world.sectorCount = 3;
  addSector(world, 1, {{0, 0.0f}, {400, 0.0f}, {401, 400.0f}, {1, 400.0f}});
  addSector(
      world, 2,
      {{1000, 0.0f}, {1300, 2.0f}, {1301, 100.0f}, {1101, 101.0f}, {1102, 300.0f}, {1002, 301.0f}});
  world.viewer.x = 1050.0f;
  world.viewer.y = 50.0f;
  world.viewer.angle = 640;
  world.viewer.sector = 2;
  return world;
}

TEST(PreviewPlaceTest, IsInsideExactlyWhenItsSectorHoldsThePoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int16_t sector;
    float x, y;
    bool inside;
  } cases[] = {
      {"the middle of the hall", 1, 200.0f, 200.0f, true},
      {"the hall's point, asked of the L", 2, 200.0f, 200.0f, false},
      {"east of the hall", 1, 500.0f, 200.0f, false},
      {"south of the hall", 1, 200.0f, -5.0f, false},
      {"north of the hall", 1, 200.0f, 405.0f, false},
      {"straight above a corner two walls share", 1, 400.0f, 100.0f, true},
      {"at a corner's x, just outside the slanted wall", 1, 0.0f, 200.0f, false},
      {"the L's foot", 2, 1200.0f, 50.0f, true},
      {"the L's upright", 2, 1050.0f, 200.0f, true},
      {"the corner the L leaves out", 2, 1200.0f, 200.0f, false},
      {"a sector without walls", 3, 0.0f, 0.0f, false},
      {"sector 0", 0, 200.0f, 200.0f, false},
      {"a sector past the world's count", 4, 200.0f, 200.0f, false},
      {"a sector past the tables", 31, 200.0f, 200.0f, false},
      {"a negative sector", -1, 200.0f, 200.0f, false},
      {"x not a number", 1, nan, 200.0f, false},
      {"y not a number", 1, 200.0f, nan, false},
  };
  const WorldModel world = threeSectors();
  for (const Case& c : cases) EXPECT_EQ(placeInside(world, c.sector, c.x, c.y), c.inside) << c.what;
}

TEST(PreviewPlaceTest, TheViewerStaysWhereItIsWhileThatIsInside) {
  const WorldModel rebuilt = threeSectors();
  Viewer current;
  current.x = 123.5f;
  current.y = 77.25f;
  current.previousX = 121.0f;
  current.previousY = 75.0f;
  current.angle = 17;
  current.sector = 1;
  bool kept = false;
  const Viewer after = viewerAfterRebuild(current, rebuilt, kept);
  EXPECT_TRUE(kept);
  EXPECT_EQ(after.x, current.x);
  EXPECT_EQ(after.y, current.y);
  EXPECT_EQ(after.previousX, current.previousX);
  EXPECT_EQ(after.angle, current.angle);
  EXPECT_EQ(after.sector, current.sector);
}

TEST(PreviewPlaceTest, AViewerNoLongerInsideStartsAgainAtTheWorldsViewer) {
  const WorldModel rebuilt = threeSectors();
  Viewer current;
  current.x = 200.0f;  // in the hall, but given as sector 2
  current.y = 200.0f;
  current.angle = 17;
  current.sector = 2;
  bool kept = true;
  const Viewer after = viewerAfterRebuild(current, rebuilt, kept);
  EXPECT_FALSE(kept);
  EXPECT_EQ(after.x, rebuilt.viewer.x);
  EXPECT_EQ(after.y, rebuilt.viewer.y);
  EXPECT_EQ(after.angle, rebuilt.viewer.angle);
  EXPECT_EQ(after.sector, rebuilt.viewer.sector);
}

}  // namespace
}  // namespace torvel::preview
