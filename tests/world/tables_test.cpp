#include "world/tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace torvel {
namespace {

const AngleTables& builtTables() {
  static const AngleTables tables = [] {
    AngleTables t;
    buildTables(t);
    return t;
  }();
  return tables;
}

TEST(AngleTables, PiIsTheSingleNearest3141592) {
  EXPECT_EQ(static_cast<double>(kPi), 3.1415920257568359375);
}

// The quarter turns hold small or large finite numbers rather than exact zeros
// and infinities, because kPi lies slightly below pi.
TEST(AngleTables, QuarterTurnsAndHalfQuarter) {
  const AngleTables& t = builtTables();
  EXPECT_EQ(t.sinTable[0], 0.0f);
  EXPECT_EQ(t.cosTable[0], 1.0f);
  EXPECT_EQ(t.tanTable[0], 0.0f);

  struct Case {
    int i;
    double sin, cos, tan, tolerance;  // relative
  };
  const Case cases[] = {
      {160, 0.7071066, 0.7071069, 0.9999997, 2e-7}, {320, 1.0, 3.139e-7, 3.19e6, 2e-3},
      {640, 6.278e-7, -1.0, -6.278e-7, 2e-4},       {960, -1.0, -9.417e-7, 1.06e6, 1e-2},
      {1280, -1.2557e-6, 1.0, -1.2557e-6, 1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_NEAR(t.sinTable[c.i], c.sin, std::fabs(c.sin) * c.tolerance);
    EXPECT_NEAR(t.cosTable[c.i], c.cos, std::fabs(c.cos) * c.tolerance);
    EXPECT_NEAR(t.tanTable[c.i], c.tan, std::fabs(c.tan) * c.tolerance);
    EXPECT_TRUE(std::isfinite(t.tanTable[c.i]));
  }
  // Slot 1280 is the same direction as slot 0 but not the same numbers.
  EXPECT_NE(t.sinTable[1280], t.sinTable[0]);
}

TEST(AngleTables, ColumnOffsets) {
  const AngleTables& t = builtTables();
  struct Case {
    int column;
    double value;
    int nearestStep;
  };
  const Case cases[] = {
      {-160, -160.000031, -160}, {-159, -159.361420, -159}, {-120, -131.093002, -131},
      {-40, -49.906654, -50},    {-1, -1.273223, -1},       {0, 0.0, 0},
      {1, 1.273223, 1},          {40, 49.906654, 50},       {120, 131.093002, 131},
      {159, 159.361420, 159},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_NEAR(t.columnOffset(c.column), c.value, 1e-5);
    EXPECT_EQ(std::nearbyint(t.columnOffset(c.column)), c.nearestStep);
  }
  EXPECT_EQ(t.columnOffsetTable[0], t.columnOffset(-160));
  // Odd symmetry, and no offset near a half step, so rounding a heading plus
  // an offset never meets a tie.
  for (int i = 1; i < 160; ++i) {
    EXPECT_EQ(t.columnOffset(-i), -t.columnOffset(i)) << i;
    const double v = t.columnOffset(i);
    EXPECT_GT(std::fabs(v - std::floor(v) - 0.5), 0.003) << i;
  }
}

}  // namespace
}  // namespace torvel
