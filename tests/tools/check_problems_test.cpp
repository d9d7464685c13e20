/*
 * Runs rvx check on small worlds built from descriptions and compares its report and exit status
 * with what each world deserves. In the problem table, a fresh two-room description is changed,
 * turned into bytes, written to a scratch file and passed by path to the command. Status 1 means
 * problems were found, 0 none, and 2 that the file or the argument is missing. Two further tests
 * tie the tools to the engine: one follows a ray through a reported corner gap, the other compares
 * predicted refusals with the loader's own verdict.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "tests/tools/world_bytes.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "world/loader.h"
#include "world/tables.h"

namespace torvel {
namespace {

using testing::edge;
using testing::runCommand;
using testing::Scratch;
using testing::twoRooms;
using testing::WorldSpec;

// A triangle with a sharp corner at x = 0 where walls 1 and 2 both run toward
// +x. With `drop` 0 every number is exact and the walls meet; a drop of wall
// 1's line leaves a sliver at x = 0 (the lines cross at x = -4 drop) through
// which rays of slopes between 0.25 and 0.5 pass.
WorldSpec sharpCorner(float drop) {
  WorldSpec w;
  // With `drop` 0 the corners are (0, 0), (50, 25) and (100, 25), all exact in binary floating
  // point: 0.25 * 100 and 0.5 * 50 both give 25.
  w.sectors.push_back(
      {0, {{0, 100, 0.25f, -drop, 0}, {0, 50, 0.5f, 0.0f, 0}, {50, 100, 0.0f, 25.0f, 0}}, {}});
  // At x = 60 the room spans y from 15 (wall 1) to 25 (wall 3), so y = 20 is inside and no viewer
  // problem joins the report.
  w.x = 60;
  w.y = 20;
  return w;
}

struct Case {
  const char* name;
  // Gets the description by reference, so a case may edit one field or, as the corner gap does,
  // replace the whole world.
  std::function<void(WorldSpec&)> change;
  std::vector<uint8_t> (*bytes)(const WorldSpec&);  // how the description becomes a file
  const char* expected;                             // a line of the report starts with this
};

std::vector<uint8_t> whole(const WorldSpec& w) {
  return testing::worldBytes(w);
}
// Keeps bytes 0 to 199. Sector 1 takes 4 + 3 * 60 bytes after the 7 of magic and sector count, and
// sector 2's floor and wall count take 4 more, so its wall 1 starts at 195 and the file ends five
// bytes into it.
std::vector<uint8_t> cutInSector2(const WorldSpec& w) {
  std::vector<uint8_t> b = testing::worldBytes(w);
  b.resize(200);
  return b;
}

// Matches only at the start of a line, so text in the middle of another message does not count.
// Empty output gives false, and a last line without a newline is still examined.
bool hasLineStartingWith(const std::string& out, const std::string& start) {
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    if (out.compare(at, start.size(), start) == 0) return true;
    at = end + 1;
  }
  return false;
}

TEST(CheckProblems, EachProblemIsReportedOnItsOwnLine) {
  // Limits are passed by one: 31 sectors, 51 walls, angle 1281. The counts are set apart from the
  // lists, so no extra sectors or walls are added. Both wrapping floors arrive at 32800 (164 * 200
  // and 41 * 800), which in 16 signed bits is 32800 - 65536 = -32736. The intercept 0.0001f is
  // printed with nine digits, enough to tell any two floats apart, hence 9.99999975e-05.
  const Case cases[] = {
      {"wrong magic", [](WorldSpec& w) { w.magic = "RKV10"; }, whole,
       "magic: \"RKV10\" is not \"RKv10\""},
      {"too many sectors", [](WorldSpec& w) { w.sectorCount = 31; }, whole,
       "world: 31 sectors, more than the 30"},
      {"too many walls", [](WorldSpec& w) { w.sectors[0].wallCount = 51; }, whole,
       "sector 1: 51 walls, more than the 50"},
      {"neighbour off the tables", [](WorldSpec& w) { w.sectors[0].walls[2].neighbour = 31; },
       whole, "sector 1 wall 3: opening to sector 31, outside the tables"},
      {"neighbour the world lacks", [](WorldSpec& w) { w.sectors[0].walls[2].neighbour = 3; },
       whole, "sector 1 wall 3: opening to sector 3, which the world does not have"},
      {"angle off the tables", [](WorldSpec& w) { w.angle = 1281; }, whole,
       "viewer: angle 1281 outside 0 to 1280"},
      {"viewer sector off the tables", [](WorldSpec& w) { w.sector = 31; }, whole,
       "viewer: sector 31 outside the tables"},
      {"viewer in no sector", [](WorldSpec& w) { w.sector = 0; }, whole,
       "viewer: sector 0 is not one of the world's sectors"},
      {"opening without counterpart", [](WorldSpec& w) { w.sectors[1].walls[2].neighbour = 0; },
       whole, "sector 1 wall 3: opening to sector 2 has no counterpart in sector 2's walls"},
      {"counterpart on another line", [](WorldSpec& w) { w.sectors[1].walls[2].intercept = 1; },
       whole, "sector 1 wall 3: opening to sector 2 has no counterpart"},
      {"counterpart a hair off the line",
       [](WorldSpec& w) { w.sectors[1].walls[2].intercept = 0.0001f; }, whole,
       "sector 1 wall 3: its counterpart, sector 2 wall 3, lies on a slightly different line "
       "(slope 0 against 0, intercept 0 against 9.99999975e-05)"},
      {"bounds reversed",
       [](WorldSpec& w) { std::swap(w.sectors[0].walls[0].xMin, w.sectors[0].walls[0].xMax); },
       whole, "sector 1 wall 1: xMin 100 exceeds xMax 0"},
      {"viewer outside", [](WorldSpec& w) { w.y = 60; }, whole,
       "viewer: (100, 60) is outside its sector 1"},
      {"viewer in the other room", [](WorldSpec& w) { w.y = -20; }, whole,
       "viewer: (100, -20) is outside its sector 1"},
      {"outline open",
       [](WorldSpec& w) { w.sectors[0].walls.erase(w.sectors[0].walls.begin() + 1); }, whole,
       "sector 1 wall 1: its end (100, 50) meets no other wall"},
      {"outline with a stray end",
       [](WorldSpec& w) { w.sectors[0].walls.push_back(edge(0, 0, 50, 10)); }, whole,
       "sector 1: 3 wall ends meet at (0, 0)"},
      {"non-finite slope", [](WorldSpec& w) { w.sectors[1].walls[0].slope = NAN; }, whole,
       "sector 2 wall 1: slope nan or intercept -100 is not a finite number"},
      {"no walls", [](WorldSpec& w) { w.sectors[1].walls.clear(); }, whole,
       "sector 2: has no walls"},
      {"corner gap", [](WorldSpec& w) { w = sharpCorner(0.001f); }, whole,
       "sector 1 walls 1 and 2: corner gap at (0, -0.0005)"},
      {"floor that wraps", [](WorldSpec& w) { w.sectors[1].floor = 164; }, whole,
       "sector 2: stored floor 164 scales to -32736"},
      {"ceiling that wraps", [](WorldSpec& w) { w.sectors[1].floor = 41; }, whole,
       "sector 2: stored floor 41 sets ceilingHeight to -32736"},
      {"cut off", [](WorldSpec&) {}, cutInSector2,
       "file: ends inside wall 1 of sector 2 (bytes 195 to 254), at byte 200 of the 397"},
  };
  Scratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one change never carries over into the next.
    WorldSpec world = twoRooms();
    c.change(world);
    const std::string path = scratch.write("world.rvx", c.bytes(world));
    const testing::CommandResult r = runCommand(rvx::cmdCheck, {path});
    EXPECT_EQ(r.status, 1);
    // One change can upset several rules at once, so other lines may stand in the report; only the
    // expected one is required.
    EXPECT_TRUE(hasLineStartingWith(r.out, c.expected)) << r.out;
  }
}

// These are the unchanged bases of the problem table. Their empty reports show that a problem
// listed there comes from the change and not from the world beneath it.
TEST(CheckProblems, CleanWorldsPass) {
  Scratch scratch;
  const WorldSpec worlds[] = {twoRooms(), sharpCorner(0.0f)};
  for (const WorldSpec& world : worlds) {
    const testing::CommandResult r =
        runCommand(rvx::cmdCheck, {scratch.write("world.rvx", testing::worldBytes(world))});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
  }
}

// The sliver at a corner is real: from a viewer inside the sharp corner, a
// ray of the reported angle through the sliver meets no wall at all in the
// caster's own arithmetic, while the same ray is stopped when the walls meet.
TEST(CheckProblems, ReportedCornerGapLetsARayThrough) {
  AngleTables tables;
  buildTables(tables);
  const int angle = 690;  // slope tan(50 steps) = 0.2504, heading toward -x
  const float t = tables.tanTable[angle];
  // The viewer at x = 40 on the line y = t x - 0.0002, which passes x = 0
  // between y = -0.001 and y = 0; the wall search as the caster makes it.
  const float vx = 40.0f;
  // Computed in double and rounded to float once. The intercept `c` is then worked back from the
  // rounded value, so it is only near -0.0002; the two assertions make sure it still falls inside
  // the sliver.
  const float vy = static_cast<float>(static_cast<double>(t) * vx - 0.0002);
  const float c = static_cast<float>(-static_cast<double>(t) * vx + vy);
  ASSERT_GT(c, -0.001f);
  ASSERT_LT(c, 0.0f);
  auto wallsMet = [&](const WorldSpec& w) {
    int met = 0;
    for (const testing::WallSpec& wall : w.sectors[0].walls) {
      // Solves t x + c = slope x + intercept for x. No wall has slope t, so the divisor is never
      // zero.
      const float cx = static_cast<float>((static_cast<double>(c) - wall.intercept) /
                                          (static_cast<double>(wall.slope) - t));
      const float cy = static_cast<float>(static_cast<double>(wall.slope) * cx + wall.intercept);
      // The hit must lie within the wall and ahead of the viewer. Wall 3 is crossed near x = 100,
      // behind the viewer, and wall 2 just below x = 0, so neither counts. Wall 1 decides: with a
      // drop of 0.001 its crossing has a negative x and misses, while with 0 it lies between x = 0
      // and 1 and stops the ray.
      if (wall.xMin <= cx && cx <= wall.xMax && cx < vx && cy < vy) ++met;  // heading -x, -y
    }
    return met;
  };
  EXPECT_EQ(wallsMet(sharpCorner(0.001f)), 0);
  EXPECT_EQ(wallsMet(sharpCorner(0.0f)), 1);

  Scratch scratch;
  const testing::CommandResult r = runCommand(
      rvx::cmdCheck, {scratch.write("gap.rvx", testing::worldBytes(sharpCorner(0.001f)))});
  EXPECT_NE(r.out.find("corner gap at (0, -0.0005)"), std::string::npos) << r.out;
}

TEST(CheckProblems, MissingFileIsAUsageFailureAndIsNotCreated) {
  Scratch scratch;
  const std::string path = scratch.path("absent.rvx");
  EXPECT_EQ(runCommand(rvx::cmdCheck, {path}).status, 2);
  // Looking for a world must leave the folder as it was, even when the open fails.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(runCommand(rvx::cmdCheck, {}).status, 2);
}

// What the tools say about the loader must match what the loader does.
TEST(CheckProblems, LoaderRefusalsMatchTheLoader) {
  // The first entry changes nothing and serves as the control. The others lie on or just past a
  // limit, such as 30 and 31 sectors or angles -1 and 1280.
  const std::function<void(WorldSpec&)> changes[] = {
      [](WorldSpec&) {},
      [](WorldSpec& w) { w.magic = "rKv10"; },
      [](WorldSpec& w) { w.sectorCount = 31; },
      [](WorldSpec& w) { w.sectorCount = 30; },
      [](WorldSpec& w) { w.sectors[1].wallCount = 51; },
      [](WorldSpec& w) { w.sectors[1].walls[0].neighbour = -1; },
      [](WorldSpec& w) { w.sectors[1].walls[0].neighbour = 30; },
      [](WorldSpec& w) { w.angle = -1; },
      [](WorldSpec& w) { w.angle = 1280; },
      [](WorldSpec& w) { w.sector = 31; },
  };
  Scratch scratch;
  VirtualClock clock;
  NullBackend backend;
  Pc pc(clock, &backend);
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    WorldSpec spec = twoRooms();
    changes[i](spec);
    const std::vector<uint8_t> bytes = testing::worldBytes(spec);
    const std::string path = scratch.write("world.rvx", bytes);
    WorldModel model;
    const bool refused = readWorldFile(pc, model, path.c_str()) == WorldLoadVerdict::Refused;
    // Asks only that both sides agree: the list of refusals must be empty exactly when the loader
    // takes the same bytes. A change to the loader's rules therefore needs the same change in
    // loaderRefusals.
    EXPECT_EQ(refused, !worldfile::loaderRefusals(worldfile::parseWorldBytes(bytes)).empty());
  }
}

}  // namespace
}  // namespace torvel
