#include "world/movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {
namespace {

TEST(TurnViewer, WrapsIntoTheTables) {
  struct Case {
    int16_t angle, delta, expected;
  };
  const Case cases[] = {
      {1270, 15, 5},
      {5, -15, 1270},
      {1265, 15, 1280},  // 1280 stays 1280
      {0, -1280, 0},
      {0, 1280, 1280},
      {1280, 1280, 1280},
      {640, -15, 625},
      // Several turns at once (large mouse counts): the 16-bit sum is wrapped
      // as often as needed, so 1280 + 32767 wraps to -31489 first.
      {0, 32767, 767},
      {1280, 32767, 511},
      {0, -32768, 512},
      {1280, -32768, 512},
      {700, 2600, 740},
      {700, -2600, 660},
  };
  for (const Case& c : cases) {
    WorldModel world;
    world.viewer.angle = c.angle;
    turnViewer(world, c.delta);
    EXPECT_EQ(world.viewer.angle, c.expected) << c.angle << " + " << c.delta;
  }
}

// The viewer starts at (0, 5) in sector 1 heading along +x, where the tables
// hold cos 1, sin 0 and tan 0 exactly, so every crossing below is exact.
class MoveViewer : public ::testing::Test {
 protected:
  static const AngleTables& tables() {
    static const AngleTables built = [] {
      AngleTables t;
      buildTables(t);
      return t;
    }();
    return built;
  }

  void SetUp() override { reset(); }
  // An empty world with the viewer at (0, 5) in sector 1, heading 0.
  void reset() {
    world = WorldModel{};
    world.viewer.x = 0.0f;
    world.viewer.y = 5.0f;
    world.viewer.sector = 1;
    world.viewer.angle = 0;
  }
  void addWall(int32_t xMin, int32_t xMax, float slope, float intercept, int16_t neighbour) {
    const int w = ++world.wallCount[1];
    world.walls[1][w] = Wall{xMin, xMax, slope, intercept, neighbour};
  }
  void startAt(float x) {
    world.viewer.x = x;
    world.viewer.previousX = -99.0f;
    world.viewer.previousY = -99.0f;
  }

  WorldModel world;
};

TEST_F(MoveViewer, NegativeDistanceGoesAlongTheHeading) {
  moveViewer(world, tables(), -3);
  EXPECT_EQ(world.viewer.x, 3.0f);
  EXPECT_EQ(world.viewer.y, 5.0f);
  EXPECT_EQ(world.viewer.previousX, 0.0f);
  EXPECT_EQ(world.viewer.previousY, 5.0f);
  EXPECT_EQ(world.viewer.sector, 1);  // a sector without walls never stops the viewer
  moveViewer(world, tables(), 2);
  EXPECT_EQ(world.viewer.x, 1.0f);
}

TEST_F(MoveViewer, DistanceZeroKeepsThePosition) {
  startAt(7.5f);
  moveViewer(world, tables(), 0);
  EXPECT_EQ(world.viewer.x, 7.5f);
  EXPECT_EQ(world.viewer.y, 5.0f);
  EXPECT_EQ(world.viewer.previousX, 7.5f);
  EXPECT_EQ(world.viewer.previousY, 5.0f);
}

// The wall y = x crosses the step's line y = 5 at x = 5. Every bound is
// inclusive: touching one is a crossing.
TEST_F(MoveViewer, CrossingTestIsInclusive) {
  struct Case {
    const char* what;
    float start;
    int16_t distance;
    int32_t xMin, xMax;
    bool met;
  };
  const Case cases[] = {
      {"crossing at the wall's xMin", 0, -8, 5, 10, true},
      {"crossing at the wall's xMax", 0, -8, 0, 5, true},
      {"step ends on the crossing", 0, -5, 0, 10, true},
      {"step starts on the crossing", 8, 3, 0, 10, true},
      {"wall ends before the crossing", 0, -8, 0, 4, false},
      {"wall starts after the crossing", 0, -8, 6, 10, false},
      {"step stops short", 0, -4, 0, 10, false},
      {"xMin above xMax", 0, -8, 10, 0, false},
  };
  for (const Case& c : cases) {
    for (int16_t neighbour : {int16_t{0}, int16_t{2}}) {
      SCOPED_TRACE(std::string(c.what) + (neighbour == 0 ? ", solid" : ", opening"));
      reset();
      addWall(c.xMin, c.xMax, 1.0f, 0.0f, neighbour);
      startAt(c.start);
      const float end = c.start - static_cast<float>(c.distance);
      moveViewer(world, tables(), c.distance);
      EXPECT_EQ(world.viewer.previousX, c.start);
      if (c.met && neighbour == 0) {
        EXPECT_EQ(world.viewer.x, c.start);  // the step is undone
        EXPECT_EQ(world.viewer.sector, 1);
      } else {
        EXPECT_EQ(world.viewer.x, end);
        EXPECT_EQ(world.viewer.sector, c.met ? 2 : 1);
      }
      EXPECT_EQ(world.viewer.y, 5.0f);
    }
  }
}

TEST_F(MoveViewer, ListOrderDecides) {
  // A solid wall at x = 5 and an opening into sector 2 at x = 6; the step
  // from 0 to 8 meets both.
  addWall(0, 10, 1.0f, 0.0f, 0);
  addWall(0, 10, -1.0f, 11.0f, 2);
  moveViewer(world, tables(), -8);
  EXPECT_EQ(world.viewer.sector, 2);
  EXPECT_EQ(world.viewer.x, 0.0f);  // the solid wall already put it back

  // Opening first: the sector changes at once and the solid wall is not tested.
  reset();
  addWall(0, 10, -1.0f, 11.0f, 2);
  addWall(0, 10, 1.0f, 0.0f, 0);
  moveViewer(world, tables(), -8);
  EXPECT_EQ(world.viewer.sector, 2);
  EXPECT_EQ(world.viewer.x, 8.0f);

  // Walls of the new sector are not tested in the same step.
  reset();
  addWall(0, 10, -1.0f, 11.0f, 2);
  world.wallCount[2] = 1;
  world.walls[2][1] = Wall{0, 10, 1.0f, 1.0f, 0};  // crosses the step at x = 4
  moveViewer(world, tables(), -8);
  EXPECT_EQ(world.viewer.x, 8.0f);
  EXPECT_EQ(world.viewer.sector, 2);
}

TEST_F(MoveViewer, WallParallelToTheStepIsNotMet) {
  addWall(-100, 100, 0.0f, 5.0f, 0);  // on the step's own line
  addWall(-100, 100, 0.0f, 3.0f, 0);  // beside it
  moveViewer(world, tables(), -8);
  EXPECT_EQ(world.viewer.x, 8.0f);
}

TEST_F(MoveViewer, HostileNumbersStayWithinTheTables) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  addWall(-100, 100, nan, 0.0f, 0);
  addWall(-100, 100, inf, 0.0f, 0);
  addWall(-100, 100, 1.0f, -inf, 0);
  world.wallCount[1] = 70;  // more than a sector can hold
  moveViewer(world, tables(), -8);
  EXPECT_EQ(world.viewer.x, 8.0f);

  // A stray sector has no walls; a stray heading is read as the same
  // direction within the tables.
  for (int16_t sector : {int16_t{-1}, int16_t{31}, int16_t{32767}}) {
    reset();
    world.viewer.sector = sector;
    moveViewer(world, tables(), -8);
    EXPECT_EQ(world.viewer.x, 8.0f);
    EXPECT_EQ(world.viewer.sector, sector);
  }
  reset();
  world.viewer.angle = 1280 + 1280 + 320;
  moveViewer(world, tables(), -8);
  EXPECT_NEAR(world.viewer.y, 13.0f, 1e-5);
  EXPECT_EQ(world.viewer.angle, 2880);
}

// Steps of 3 units at and beside every heading on an axis, from far and near
// the origin, across a wall through the middle of the step. Along an axis the
// line of the step holds no precision (its tangent is 0 or in the millions)
// and the step's box can have no width, yet every wall the step crosses must
// stop it or carry it through. A wall beyond the step, or one whose bounds
// end before the crossing, is never met.
TEST_F(MoveViewer, StepsAlongTheAxesMeetTheWallsTheyCross) {
  const int16_t headings[] = {0, 1, 319, 320, 321, 639, 640, 641, 959, 960, 961, 1279, 1280};
  const float slopes[] = {0.0f, 0.5f, -1.0f, 1.0f, 3.0f, -40.0f, 5000.0f};
  const float origins[] = {0.0f, 37.25f, -512.5f, 3000.75f};
  int tried = 0;
  for (int16_t heading : headings) {
    const double along = heading * std::numbers::pi / 640.0;
    const double ux = std::cos(along), uy = std::sin(along);
    for (float slope : slopes) {
      // Skip walls within 20 degrees of the step's direction.
      const double wx = 1.0 / std::hypot(1.0, slope), wy = slope * wx;
      if (std::fabs(ux * wy - uy * wx) < std::sin(20.0 * std::numbers::pi / 180.0)) continue;
      for (float origin : origins) {
        const float x0 = origin, y0 = origin * 0.5f + 0.25f;
        struct Placement {
          const char* what;
          double at;       // where the wall's line meets the step, in units along it
          int boundsFrom;  // the wall's x bounds, relative to the crossing
          int boundsTo;
          bool met;
        };
        const Placement placements[] = {
            {"through the middle", 1.5, -5, 5, true},  {"beyond the end", 4.5, -5, 5, false},
            {"behind the start", -1.5, -5, 5, false},  {"bounds end before", 1.5, -20, -2, false},
            {"bounds start after", 1.5, 2, 20, false},
        };
        for (const Placement& p : placements) {
          const double cx = x0 + p.at * ux, cy = y0 + p.at * uy;
          // A steep wall's bounds that exclude the crossing must exclude it
          // along the wall too: move them in x by at least two units.
          const int32_t xMin = static_cast<int32_t>(std::floor(cx)) + p.boundsFrom;
          const int32_t xMax = static_cast<int32_t>(std::ceil(cx)) + p.boundsTo;
          const float intercept = static_cast<float>(cy - slope * cx);
          for (int16_t neighbour : {int16_t{0}, int16_t{2}}) {
            SCOPED_TRACE(::testing::Message()
                         << "heading " << heading << ", slope " << slope << ", origin " << origin
                         << ", " << p.what << (neighbour == 0 ? ", solid" : ", opening"));
            reset();
            world.viewer.x = x0;
            world.viewer.y = y0;
            world.viewer.angle = heading;
            addWall(xMin, xMax, slope, intercept, neighbour);
            moveViewer(world, tables(), -3);
            const float endX = x0 + static_cast<float>(3.0 * tables().cosTable[heading]);
            ASSERT_NEAR(world.viewer.previousX, x0, 0.0);
            if (p.met && neighbour == 0) {
              EXPECT_EQ(world.viewer.x, x0);
              EXPECT_EQ(world.viewer.y, y0);
              EXPECT_EQ(world.viewer.sector, 1);
            } else {
              EXPECT_NEAR(world.viewer.x, endX, 1e-3);
              EXPECT_EQ(world.viewer.sector, p.met ? 2 : 1);
            }
            ++tried;
          }
        }
      }
    }
  }
  EXPECT_GT(tried, 500);
}

// The viewer on a wall's line, at a heading where the line of the step has
// no precision and lets it go, walks off the line in either direction: the
// test from the step's ends never holds a step that starts on the line. A
// step of 0 meets nothing new. (At most other headings the line of the step
// meets the wall at the very start of the step, which counts as touching.)
TEST_F(MoveViewer, ViewerOnAWallsLineCanStepOffIt) {
  for (int16_t heading : {int16_t{320}}) {
    for (int16_t distance : {int16_t{-3}, int16_t{3}, int16_t{0}}) {
      SCOPED_TRACE(::testing::Message() << "heading " << heading << ", distance " << distance);
      reset();
      world.viewer.x = 100.5f;
      world.viewer.y = 5.0f;  // on the wall y = 5
      world.viewer.angle = heading;
      addWall(90, 110, 0.0f, 5.0f, 0);
      moveViewer(world, tables(), distance);
      EXPECT_NEAR(world.viewer.y, 5.0 - distance * tables().sinTable[heading], 1e-4);
    }
  }
}

// The walk on the demo world that used to end outside every sector: at
// heading 320 a step crossing an opening to the next room at y = 70 was not
// seen. Here: a room from y = 0 to 70 with an opening at its top.
TEST_F(MoveViewer, AlongAnAxisTheStepIsCarriedThroughAnOpening) {
  world.viewer.x = -30.0f;
  world.viewer.y = 20.0f;
  world.viewer.angle = 320;
  addWall(-100, 100, 0.0f, 70.0f, 7);
  for (int i = 0; i < 60 && world.viewer.sector == 1; ++i) moveViewer(world, tables(), -3);
  EXPECT_EQ(world.viewer.sector, 7);
  EXPECT_GE(world.viewer.y, 70.0f);
  EXPECT_LE(world.viewer.y, 73.0f);
}

}  // namespace
}  // namespace torvel
