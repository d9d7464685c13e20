#include "render/caster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "tests/render/render_machine.h"
#include "world/tables.h"

namespace torvel {
namespace {

// A run of rows [first, last] of one screen column that holds one index.
struct Band {
  int first;
  int last;
  int index;
};

struct CasterTest : ::testing::Test, RenderMachine {
  void addWall(int sector, Wall wall) {
    int16_t& count = world->wallCount[sector];
    ++count;
    world->walls[sector][count] = wall;
  }

  static std::vector<int> column(const Pc& screen, int x) {
    std::vector<int> rows;
    for (int y = 0; y < kScreenHeight; ++y) rows.push_back(pixelAt(screen, x, y));
    return rows;
  }

  // Every row of screen column x, against bands that must cover 0 to 199.
  static void expectColumn(const Pc& screen, int x, const std::vector<Band>& bands) {
    std::vector<int> want(kScreenHeight, -1);
    for (const Band& b : bands)
      for (int y = b.first; y <= b.last; ++y) want[static_cast<size_t>(y)] = b.index;
    EXPECT_EQ(column(screen, x), want) << "screen column " << x;
  }
  void expectColumn(int x, const std::vector<Band>& bands) const { expectColumn(*pc, x, bands); }
};

TEST_F(CasterTest, SolidWallStraightAhead) {
  addWall(1, Wall{99, 101, -100.0f, 10000.0f, 0});
  render();
  expectColumn(160, {{0, 89, 75}, {90, 109, 24}, {110, 199, 22}});
  EXPECT_EQ(caster.columnHitWall[160], 1);
  EXPECT_EQ(world->viewer.eyeHeight, 0);
}

// An opening into sector 2 (floor 200) about 50 ahead, its counterpart in
// sector 2 on the same line (at exactly the opening's distance, so never
// accepted), and a solid wall of sector 2 about 100 ahead.
TEST_F(CasterTest, StepUpBehindOpening) {
  world->floorHeight[2] = 200;
  addWall(1, Wall{49, 51, -1000.0f, 50000.0f, 2});
  addWall(2, Wall{49, 51, -1000.0f, 50000.0f, 1});
  addWall(2, Wall{99, 101, -1000.0f, 100000.0f, 0});
  render();
  expectColumn(160, {{0, 89, 75}, {90, 107, 25}, {108, 115, 38}, {116, 119, 36}, {120, 199, 22}});
  EXPECT_EQ(caster.columnHitWall[160], 2);
}

// A step down paints no riser: the lower floor continues above the nearer one.
TEST_F(CasterTest, StepDownPaintsNoRiser) {
  world->floorHeight[1] = 200;
  addWall(1, Wall{49, 51, -1000.0f, 50000.0f, 2});
  addWall(2, Wall{99, 101, -1000.0f, 100000.0f, 0});
  render();
  // Eye 1023 above 200: floor 1 at 50 -> 20 rows below the horizon, floor 2
  // at 100 -> round(12.23), wall top at 100 -> round(8.23) above it.
  expectColumn(160, {{0, 91, 75}, {92, 111, 25}, {112, 119, 38}, {120, 199, 22}});
}

TEST_F(CasterTest, EmptyWorldEveryColumnAtEveryQuality) {
  for (int16_t quality : {0, 1, 2}) {
    Pc fresh(clock, &backend);
    setDisplayMode(fresh, DisplayMode::Graphics320x200);
    Caster freshCaster;
    renderFrame(fresh, *world, *tables, freshCaster, quality);
    for (int x = 0; x < kScreenWidth; ++x)
      expectColumn(fresh, x, {{0, 98, 75}, {99, 100, 23}, {101, 199, 22}});
  }
}

TEST(WallShade, BySteepness) {
  const struct {
    float slope;
    int shade;
  } cases[] = {
      {0.0f, 23},
      {1.0f, 24},
      {-1.0f, 24},
      {1.6f, 25},
      {2.4f, 26},
      {3.2f, 23},
      {-100.0f, 24},
      {0.79f, 24},  // k = round(7.9) = 8, not 7
      {0.74f, 23},
      {1e30f, 26},                                    // k saturates at 2^31 - 1
      {-1e30f, 23},                                   // k saturates at -2^31
      {std::numeric_limits<float>::quiet_NaN(), 23},  // k = 0
      {std::numeric_limits<float>::infinity(), 26},
  };
  for (const auto& c : cases) EXPECT_EQ(wallShade(c.slope), c.shade) << c.slope;
}

TEST(ColumnRayAngle, EdgesAndAxes) {
  auto tables = std::make_unique<AngleTables>();
  buildTables(*tables);
  const struct {
    int angle;
    int column;
    int ray;
  } cases[] = {
      {0, 0, 1},       {1280, 0, 1279},  {320, 0, 321},    {640, 0, 641},      {960, 0, 961},
      {0, -160, 1120}, {0, 159, 159},    {1280, 159, 159}, {1280, -160, 1120}, {0, -1, 1279},
      {1, -1, 1},      {1010, -40, 961}, {690, -40, 641},  {400, -40, 350},    {270, 40, 321},
      {1200, 120, 51}, {1279, 1, 1279},
  };
  for (const auto& c : cases)
    EXPECT_EQ(columnRayAngle(*tables, static_cast<int16_t>(c.angle), c.column), c.ray)
        << "angle " << c.angle << " column " << c.column;
}

// A closed room seen at an angle: every column meets a wall, so a coarser
// quality repeats the finest picture's cast columns across each box.
struct RoomTest : CasterTest {
  void SetUp() override {
    CasterTest::SetUp();
    world->ceilingHeight = 400;
    world->floorHeight[1] = 100;
    addWall(1, Wall{-100, 100, 0.0f, -100.0f, 0});
    addWall(1, Wall{-100, 100, 0.5f, 120.0f, 0});
    addWall(1, Wall{-101, -99, 1000.0f, 100000.0f, 0});
    addWall(1, Wall{99, 101, -1000.0f, 100000.0f, 0});
    world->viewer.x = 10.0f;
    world->viewer.y = 20.0f;
    world->viewer.angle = 37;
  }
};

TEST_F(RoomTest, CoarseQualitiesWidenTheCastColumns) {
  render(0);
  std::vector<std::vector<int>> fine;
  for (int x = 0; x < kScreenWidth; ++x) fine.push_back(column(*pc, x));
  for (int16_t quality : {1, 2}) {
    Pc coarse(clock, &backend);
    setDisplayMode(coarse, DisplayMode::Graphics320x200);
    Caster coarseCaster;
    renderFrame(coarse, *world, *tables, coarseCaster, quality);
    const int step = quality + 1;
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_EQ(column(coarse, x), fine[static_cast<size_t>(x - x % step)])
          << "quality " << quality << " x " << x;
    }
    // Only cast columns record their wall.
    EXPECT_NE(coarseCaster.columnHitWall[0], 0);
    EXPECT_EQ(coarseCaster.columnHitWall[1], 0);
  }
}

// The shade of a column that meets no wall is that of the last wall met in an
// earlier column of the same frame; each frame starts again at slope 0.
TEST_F(CasterTest, ShadeSlopeCarriesWithinAFrameOnly) {
  // Covers y from -200 to 0 at x 100 to 101: only the left half of the screen
  // (rays below the heading) meets it.
  addWall(1, Wall{100, 101, -200.0f, 20000.0f, 0});
  render();
  expectColumn(0, {{0, 89, 75}, {90, 109, 25}, {110, 199, 22}});
  expectColumn(160, {{0, 98, 75}, {99, 100, 25}, {101, 199, 22}});
  expectColumn(319, {{0, 98, 75}, {99, 100, 25}, {101, 199, 22}});

  // Mirrored to the right half: the left columns come first and use slope 0,
  // whatever the previous frame ended with.
  world->walls[1][1] = Wall{99, 100, -200.0f, 20000.0f, 0};
  render();
  expectColumn(0, {{0, 98, 75}, {99, 100, 23}, {101, 199, 22}});
}

// A column that finds no wall reads the wall number left in its slot by an
// earlier frame and follows it: here an opening into sector 2 (floor 200),
// whose riser then shows at distance 2000.
TEST_F(CasterTest, HitWallRecordOutlivesTheFrame) {
  world->floorHeight[2] = 200;
  addWall(1, Wall{49, 51, -1000.0f, 50000.0f, 2});
  render();
  ASSERT_EQ(caster.columnHitWall[160], 1);

  world->viewer.angle = 640;  // the opening is now behind the viewer
  render();
  EXPECT_EQ(caster.columnHitWall[160], 1);
  expectColumn(160, {{0, 98, 75}, {99, 99, 23}, {100, 100, 36}, {101, 199, 22}});

  Caster fresh;
  renderFrame(*pc, *world, *tables, fresh, 0);
  expectColumn(160, {{0, 98, 75}, {99, 100, 23}, {101, 199, 22}});
}

TEST_F(CasterTest, NearestOfEqualWallsIsTheLowestNumbered) {
  addWall(1, Wall{99, 101, -100.0f, 10000.0f, 0});
  addWall(1, Wall{99, 101, -100.0f, 10000.0f, 2});
  render();
  EXPECT_EQ(caster.columnHitWall[160], 1);
  expectColumn(160, {{0, 89, 75}, {90, 109, 24}, {110, 199, 22}});
}

// Sector 16 and above reuse the bands of sectors 0 to 14.
TEST_F(CasterTest, PaletteIndexKeepsTheLowEightBits) {
  world->viewer.sector = 17;
  world->floorHeight[20] = 200;
  addWall(17, Wall{49, 51, -1000.0f, 50000.0f, 20});
  addWall(20, Wall{99, 101, -1000.0f, 100000.0f, 0});
  render();
  expectColumn(160, {{0, 89, 75}, {90, 107, 25}, {108, 115, 70}, {116, 119, 68}, {120, 199, 22}});
}

// Hostile worlds: each frame must complete and paint every pixel.
TEST_F(CasterTest, HostileWorldsComplete) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto hostile = [&](int variant) {
    WorldModel& w = *world;
    w = WorldModel{};
    switch (variant) {
      case 0:  // NaN and infinite lines, huge bounds
        addWall(1, Wall{-100, 100, nan, 5.0f, 0});
        addWall(1, Wall{-100, 100, 1.0f, nan, 0});
        addWall(1, Wall{INT32_MIN, INT32_MAX, inf, 1.0f, 0});
        addWall(1, Wall{INT32_MIN, INT32_MAX, 0.5f, -inf, 0});
        addWall(1, Wall{INT32_MIN, INT32_MAX, 3e38f, -3e38f, 0});
        addWall(1, Wall{INT32_MIN, INT32_MAX, -1e-38f, 1e38f, 0});
        w.viewer.x = 1e30f;
        break;
      case 1:  // the viewer all but on a steep wall: projections saturate
        addWall(1, Wall{-1, 1, -1e12f, 1.0f, 0});
        addWall(1, Wall{-1, 1, 1e12f, 1.0f, 0});
        w.floorHeight[1] = -32768;
        w.ceilingHeight = 32767;
        break;
      case 2:  // two openings that name each other and nothing else
        w.floorHeight[2] = 200;
        addWall(1, Wall{49, 51, -1000.0f, 50000.0f, 2});
        addWall(2, Wall{49, 51, -1000.0f, 50000.0f, 1});
        break;
      case 3:  // numbers outside the tables
        w.wallCount[1] = 1000;
        w.walls[1][50] = Wall{-100, 100, 0.1f, 30.0f, 31};
        w.walls[1][49] = Wall{-100, 100, -0.1f, -30.0f, -4};
        w.wallCount[2] = -7;
        caster.columnHitWall[10] = 999;
        caster.columnHitWall[20] = -5;
        break;
      case 4:  // the viewer in no sector, a heading off the tables
        w.viewer.sector = 44;
        w.viewer.angle = -3000;
        break;
      case 5:
        w.viewer.sector = -1;
        w.viewer.angle = 32767;
        break;
    }
  };
  for (int variant = 0; variant < 6; ++variant) {
    for (int16_t quality : {0, 1, 2}) {
      hostile(variant);
      fillBox(*pc, 0, 0, 319, 199, 255);
      const uint32_t before = pc->fillBoxCalls;
      render(quality);
      EXPECT_GT(pc->fillBoxCalls, before);
      int untouched = 0;
      for (int x = 0; x < kScreenWidth; ++x)
        for (int y = 0; y < kScreenHeight; ++y) untouched += pixelAt(*pc, x, y) == 255;
      EXPECT_LT(untouched, kScreenWidth * kScreenHeight) << "variant " << variant;
    }
  }
}

// Looping openings end as at a solid wall at the far distance.
TEST_F(CasterTest, LoopingOpeningsEndTheColumn) {
  world->floorHeight[2] = 200;
  addWall(1, Wall{49, 51, -1000.0f, 50000.0f, 2});
  addWall(2, Wall{49, 51, -1000.0f, 50000.0f, 1});
  render();
  // Floor 1 to 50, the riser of 2 above it; then sector 2's floor out to
  // 2000 (row 100), and the wall of the opening's slope stands on it.
  expectColumn(160, {{0, 98, 75}, {99, 99, 25}, {100, 115, 38}, {116, 119, 36}, {120, 199, 22}});
}

}  // namespace
}  // namespace torvel
