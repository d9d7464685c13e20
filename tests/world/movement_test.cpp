#include "world/movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/tables.h"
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

}  // namespace
}  // namespace torvel
