// The demo world "tsunami": it compiles, loads, holds together, can be walked
// through from end to end, and gives pictures of a handful of views (written
// into the build tree's demo/ folder for people to look at).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "platform/png_writer.h"
#include "render/caster.h"
#include "tools/palette_gen.h"
#include "tools/world_file.h"
#include "tools/world_source.h"
#include "world/loader.h"
#include "world/movement.h"
#include "world/tables.h"

namespace torvel {
namespace {

const std::string kOutDir = std::string(TORVEL_BINARY_DIR) + "/demo";

class DemoWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(std::string(TORVEL_SOURCE_DIR) + "/data/tsunami.world");
    ASSERT_TRUE(in) << "data/tsunami.world is missing";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    worldsource::CompiledWorld compiled;
    try {
      compiled = worldsource::compileWorldSource(text);
    } catch (const worldsource::SourceError& e) {
      FAIL() << worldsource::describeError("tsunami.world", e);
    }
    fileBytes = compiled.file;
    // The world file for people to look at, and a private copy to load: the
    // tests of this suite may run side by side.
    std::filesystem::create_directories(kOutDir);
    std::string mine = kOutDir + "/tsunami.rvx." + std::to_string(::getpid());
    std::ofstream(mine, std::ios::binary)
        .write(reinterpret_cast<const char*>(compiled.file.data()),
               static_cast<std::streamsize>(compiled.file.size()));
    VirtualClock clock;
    Pc pc(clock, nullptr);
    loaded = std::make_unique<WorldModel>();
    std::string reason;
    WorldLoadVerdict verdict = readWorldFile(pc, *loaded, mine.c_str(), &reason);
    std::filesystem::rename(mine, kOutDir + "/tsunami.rvx");
    ASSERT_EQ(verdict, WorldLoadVerdict::Loaded) << reason;
    tables = std::make_unique<AngleTables>();
    buildTables(*tables);
  }
  static void TearDownTestSuite() {
    loaded.reset();
    tables.reset();
  }

  static std::vector<uint8_t> fileBytes;
  static std::unique_ptr<WorldModel> loaded;
  static std::unique_ptr<AngleTables> tables;
};
std::vector<uint8_t> DemoWorld::fileBytes;
std::unique_ptr<WorldModel> DemoWorld::loaded;
std::unique_ptr<AngleTables> DemoWorld::tables;

double lineAt(const Wall& w, double x) {
  return static_cast<double>(w.slope) * x + static_cast<double>(w.intercept);
}

TEST_F(DemoWorld, HasTheSizeAndHeightsThatShowTheCaster) {
  const WorldModel& w = *loaded;
  EXPECT_GE(w.sectorCount, 15);
  EXPECT_EQ(w.ceilingHeight, 1600);
  std::set<int16_t> heights;
  for (int s = 1; s <= w.sectorCount; ++s) heights.insert(w.floorHeight[s]);
  EXPECT_LT(*heights.begin(), 0) << "a sunken floor";
  EXPECT_GE(heights.size(), 8u) << "stairs up and down";
  // Everything within reach of the caster's 2000 units of the start.
  for (int s = 1; s <= w.sectorCount; ++s)
    for (int k = 1; k <= w.wallCount[s]; ++k)
      for (int x : {w.walls[s][k].xMin, w.walls[s][k].xMax})
        EXPECT_LT(std::hypot(x - w.viewer.x, lineAt(w.walls[s][k], x) - w.viewer.y), 1500.0);
}

TEST_F(DemoWorld, PassesRvxCheck) {
  std::vector<std::string> problems =
      worldfile::findProblems(worldfile::parseWorldBytes(fileBytes));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A ray slips between two walls only where their lines do not meet exactly at
// the corner; the demo keeps every corner exact.
TEST_F(DemoWorld, WallsMeetExactlyAtEveryCorner) {
  const WorldModel& w = *loaded;
  for (int s = 1; s <= w.sectorCount; ++s) {
    for (int k = 1; k <= w.wallCount[s]; ++k) {
      const Wall& a = w.walls[s][k];
      for (int x : {a.xMin, a.xMax}) {
        bool met = false;
        for (int j = 1; j <= w.wallCount[s] && !met; ++j) {
          const Wall& b = w.walls[s][j];
          met = j != k && (b.xMin == x || b.xMax == x) && lineAt(a, x) == lineAt(b, x);
        }
        EXPECT_TRUE(met) << "sector " << s << " wall " << k << " at x " << x;
      }
    }
  }
}

TEST_F(DemoWorld, EveryOpeningHasItsCounterpart) {
  const WorldModel& w = *loaded;
  for (int s = 1; s <= w.sectorCount; ++s) {
    for (int k = 1; k <= w.wallCount[s]; ++k) {
      const Wall& a = w.walls[s][k];
      if (a.neighbour == 0) continue;
      ASSERT_GE(a.neighbour, 1);
      ASSERT_LE(a.neighbour, w.sectorCount);
      int matches = 0;
      for (int j = 1; j <= w.wallCount[a.neighbour]; ++j) {
        const Wall& b = w.walls[a.neighbour][j];
        matches += b.neighbour == s && b.xMin == a.xMin && b.xMax == a.xMax && b.slope == a.slope &&
                   b.intercept == a.intercept;
      }
      EXPECT_EQ(matches, 1) << "sector " << s << " wall " << k;
    }
  }
}

// Walking the viewer with the movement code: from the start, through every
// opening of a tree that spans the world, and back again.
class Walker {
 public:
  Walker(WorldModel& world, const AngleTables& tables) : world_(world), tables_(tables) {}

  // Steps of 3 units toward (tx, ty), re-aiming before each, until within 3.
  // False when a solid wall undoes a step.
  bool walkTo(double tx, double ty) {
    for (int guard = 0; guard < 400; ++guard) {
      Viewer& v = world_.viewer;
      double dx = tx - v.x, dy = ty - v.y;
      if (std::hypot(dx, dy) <= 3.0) return true;
      int heading = static_cast<int>(std::nearbyint(std::atan2(dy, dx) * 640.0 / std::numbers::pi));
      heading = ((heading % 1280) + 1280) % 1280;
      // Along an axis exactly, the step's box is flat and its crossing with a
      // wall must match to the last bit to be seen: nobody aims that well.
      if (heading % 320 == 0) ++heading;
      turnViewer(world_, static_cast<int16_t>(heading - v.angle));
      float x = v.x, y = v.y;
      moveViewer(world_, tables_, -3);
      if (v.x == x && v.y == y) return false;
    }
    return false;
  }

  // The middle of the opening from `from` to `to`, and the unit normal that
  // points into `to`.
  bool crossOpening(int from, int to, std::string* problem) {
    const Wall* opening = nullptr;
    for (int k = 1; k <= world_.wallCount[from]; ++k)
      if (world_.walls[from][k].neighbour == to) opening = &world_.walls[from][k];
    if (!opening) return fail(problem, "no opening", from, to);
    double mx = (opening->xMin + opening->xMax) / 2.0;
    double my = lineAt(*opening, mx);
    double nx = -opening->slope, ny = 1.0;
    double len = std::hypot(nx, ny);
    nx /= len, ny /= len;
    double cx = 0.0, cy = 0.0;
    int n = 0;
    for (int k = 1; k <= world_.wallCount[to]; ++k) {
      for (int x : {world_.walls[to][k].xMin, world_.walls[to][k].xMax}) {
        cx += x, cy += lineAt(world_.walls[to][k], x), ++n;
      }
    }
    cx /= n, cy /= n;
    if ((cx - mx) * nx + (cy - my) * ny < 0) nx = -nx, ny = -ny;
    if (!walkTo(mx - 4.5 * nx, my - 4.5 * ny)) return fail(problem, "blocked before", from, to);
    if (!walkTo(mx + 6.5 * nx, my + 6.5 * ny)) return fail(problem, "blocked through", from, to);
    if (world_.viewer.sector != to) return fail(problem, "did not enter", from, to);
    return true;
  }

 private:
  static bool fail(std::string* problem, const char* what, int from, int to) {
    std::ostringstream text;
    text << what << " the opening from sector " << from << " to " << to;
    *problem = text.str();
    return false;
  }

  WorldModel& world_;
  const AngleTables& tables_;
};

bool tour(Walker& walker, const WorldModel& world, int sector, std::set<int>& seen,
          std::string* problem) {
  seen.insert(sector);
  for (int k = 1; k <= world.wallCount[sector]; ++k) {
    int next = world.walls[sector][k].neighbour;
    if (next == 0 || seen.count(next)) continue;
    if (!walker.crossOpening(sector, next, problem)) return false;
    if (!tour(walker, world, next, seen, problem)) return false;
    if (!walker.crossOpening(next, sector, problem)) return false;
  }
  return true;
}

TEST_F(DemoWorld, EverySectorCanBeReachedOnFootAndLeftAgain) {
  auto world = std::make_unique<WorldModel>(*loaded);
  Walker walker(*world, *tables);
  std::set<int> seen;
  std::string problem;
  EXPECT_TRUE(tour(walker, *world, world->viewer.sector, seen, &problem)) << problem;
  EXPECT_EQ(static_cast<int>(seen.size()), world->sectorCount);
  EXPECT_EQ(world->viewer.sector, loaded->viewer.sector);
}

// Whether (x, y) lies inside sector s: the walls are the edges of its
// outline, and a ray toward +x crosses them an odd number of times.
bool insideSector(const WorldModel& w, int s, double x, double y) {
  bool inside = false;
  for (int k = 1; k <= w.wallCount[s]; ++k) {
    const Wall& e = w.walls[s][k];
    const double ax = e.xMin, ay = lineAt(e, e.xMin), bx = e.xMax, by = lineAt(e, e.xMax);
    if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
  }
  return inside;
}

// Every step of 3 units that plainly crosses a wall of the viewer's sector,
// more than half a unit from the wall's ends, is undone by a solid wall or
// carries the viewer into the sector behind an opening. Steps are taken at
// every heading (those on an axis included) from many points of the world,
// reached by walking from the middle of every sector.
TEST_F(DemoWorld, EveryStepThatCrossesAWallIsStoppedOrCarriedThrough) {
  const WorldModel& w = *loaded;
  auto world = std::make_unique<WorldModel>(*loaded);
  auto open = std::make_unique<WorldModel>();  // no walls: where a step ends
  std::string problems;
  int failures = 0, crossings = 0;
  auto check = [&](const Viewer& from, int16_t distance) {
    world->viewer = from;
    moveViewer(*world, *tables, distance);
    open->viewer = from;
    open->viewer.sector = 1;
    moveViewer(*open, *tables, distance);
    const long double x0 = from.x, y0 = from.y, x1 = open->viewer.x, y1 = open->viewer.y;
    const Viewer& after = world->viewer;
    const bool undone = after.x == from.x && after.y == from.y;
    const bool carried = after.sector != from.sector;
    for (int k = 1; k <= w.wallCount[from.sector]; ++k) {
      const Wall& e = w.walls[from.sector][k];
      const long double m = e.slope, b = e.intercept;
      // Signed distances of the step's ends from the wall's line.
      const long double norm = std::sqrt(1.0L + m * m);
      const long double d0 = (m * x0 + b - y0) / norm, d1 = (m * x1 + b - y1) / norm;
      if (!((d0 > 1e-4L && d1 < -1e-4L) || (d0 < -1e-4L && d1 > 1e-4L))) continue;
      const long double cx = x0 + (x1 - x0) * (d0 / (d0 - d1));
      const long double cy = m * cx + b;
      const long double toStart = std::hypot(cx - e.xMin, cy - (m * e.xMin + b));
      const long double toEnd = std::hypot(cx - e.xMax, cy - (m * e.xMax + b));
      if (cx < e.xMin || cx > e.xMax || toStart <= 0.5L || toEnd <= 0.5L) continue;
      ++crossings;
      const bool right = e.neighbour != 0 ? carried : (undone || carried);
      if (!right && ++failures <= 10) {
        std::ostringstream text;
        text << "from " << from.x << "," << from.y << " heading " << from.angle << " sector "
             << from.sector << " by " << distance << ": crossed wall " << k
             << (e.neighbour ? " (opening)" : " (solid)") << ", ended at " << after.x << ","
             << after.y << " sector " << after.sector << "\n";
        problems += text.str();
      }
    }
  };

  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int starts = 0;
  for (int s = 1; s <= w.sectorCount; ++s) {
    double cx = 0, cy = 0;
    for (int k = 1; k <= w.wallCount[s]; ++k)
      for (int x : {w.walls[s][k].xMin, w.walls[s][k].xMax})
        cx += x, cy += lineAt(w.walls[s][k], x);
    cx /= 2 * w.wallCount[s], cy /= 2 * w.wallCount[s];
    if (!insideSector(w, s, cx, cy)) continue;
    Viewer middle = w.viewer;
    middle.x = static_cast<float>(cx), middle.y = static_cast<float>(cy);
    middle.sector = static_cast<int16_t>(s);
    Viewer v = middle;
    // A walk of random steps, half of them on or beside an axis; from every
    // fifth point a step at every heading, both ways.
    for (int i = 0; i < 60; ++i) {
      if (i % 5 == 0) {
        ++starts;
        for (int16_t heading = 0; heading <= kAngleSteps; ++heading) {
          Viewer from = v;
          from.angle = heading;
          check(from, -3);
          check(from, 3);
        }
      }
      v.angle = (next() >> 8) % 2 == 0
                    ? static_cast<int16_t>(320 * ((next() >> 8) % 5) + (next() >> 8) % 3 - 1)
                    : static_cast<int16_t>((next() >> 8) % 1281);
      if (v.angle < 0) v.angle += kAngleSteps;
      world->viewer = v;
      check(v, -3);
      moveViewer(*world, *tables, -3);
      // Near a corner a step may pass an opening and the wall behind it;
      // the walk then starts again from the middle.
      v = insideSector(w, world->viewer.sector, world->viewer.x, world->viewer.y) ? world->viewer
                                                                                  : middle;
    }
  }
  EXPECT_GE(starts, 5 * w.sectorCount);
  EXPECT_GT(crossings, 1000);
  EXPECT_EQ(failures, 0) << problems;
}

// Sixty steps up the +y axis from the stairs' foot: every opening on the way
// is passed into the room behind it, and the walk ends inside the world.
TEST_F(DemoWorld, WalkAlongAnAxisStaysInsideTheWorld) {
  auto world = std::make_unique<WorldModel>(*loaded);
  Viewer& v = world->viewer;
  v.x = -30.0f, v.y = 20.0f, v.angle = 320, v.sector = 1;
  for (int i = 0; i < 60; ++i) {
    moveViewer(*world, *tables, -3);
    ASSERT_TRUE(insideSector(*loaded, v.sector, v.x, v.y))
        << "step " << i + 1 << " left sector " << v.sector << " at " << v.x << "," << v.y;
  }
  EXPECT_NE(v.sector, 1);
}

struct View {
  const char* name;
  float x, y;
  int16_t angle;
  int16_t sector;
};

// The frames go to demo/view-NAME.png; each must show more than one sector.
TEST_F(DemoWorld, ViewsRenderToPictures) {
  const View views[] = {
      {"start", loaded->viewer.x, loaded->viewer.y, loaded->viewer.angle, loaded->viewer.sector},
      {"pool", -70.0f, 140.0f, 420, 11},
      {"corridor", 200.0f, 163.0f, 735, 16},
      {"stairs-up", 235.0f, 180.0f, 100, 16},
      {"rotunda", 350.0f, 232.0f, 735, 21},
      {"stairs-down", -45.0f, 40.0f, 735, 1},
      {"crypt", -125.0f, 8.0f, 90, 22},
      {"gallery", -133.0f, 280.0f, 1055, 2},
      {"walk", 50.0f, 125.0f, 420, 23},
  };
  palette::Palette pal = palette::makeGradientPalette();
  uint8_t rgb[256][3];
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) rgb[i][c] = expandComponent(pal[3 * i + c]);
  VirtualClock clock;
  NullBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  setDisplayMode(*pc, DisplayMode::Graphics320x200);
  std::vector<uint8_t> pixels(kScreenWidth * kScreenHeight);
  for (const View& view : views) {
    auto world = std::make_unique<WorldModel>(*loaded);
    world->viewer.x = view.x;
    world->viewer.y = view.y;
    world->viewer.angle = view.angle;
    world->viewer.sector = view.sector;
    Caster caster;
    renderFrame(*pc, *world, *tables, caster, 0);
    copyScreenRows(*pc, pixels.data());
    std::set<int> floors;
    for (uint8_t p : pixels)
      if (p % 16 == palette::kFloorEntry) floors.insert(p);
    EXPECT_GE(floors.size(), 2u) << view.name;
    std::string error;
    EXPECT_TRUE(writeIndexedPng(kOutDir + "/view-" + view.name + ".png", pixels.data(),
                                kScreenWidth, kScreenHeight, rgb, &error))
        << error;
  }
}

}  // namespace
}  // namespace torvel
