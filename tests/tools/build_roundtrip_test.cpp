// A compiled source, read back by the world loader, is the world it describes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/pc.h"
#include "tools/world_source.h"
#include "world/loader.h"

namespace torvel {
namespace {

using worldsource::CompiledWorld;
using worldsource::compileWorldSource;

// Passes the compiled bytes through a real file and the real loader. ASSERT cannot be used in a
// function that returns a value, so after a failed load the test is marked failed but the caller
// still gets the model.
std::unique_ptr<WorldModel> load(const CompiledWorld& compiled) {
  // One file per process: the tests may run side by side.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("rvx_roundtrip_" + std::to_string(::getpid()) + ".rvx");
  // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
  // statement, before the loader opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(compiled.file.data()),
             static_cast<std::streamsize>(compiled.file.size()));
  VirtualClock clock;
  Pc pc(clock, nullptr);
  auto world = std::make_unique<WorldModel>();
  std::string reason;
  EXPECT_EQ(readWorldFile(pc, *world, path.string().c_str(), &reason), WorldLoadVerdict::Loaded)
      << reason;
  // With an error code the removal cannot throw, so a file that is already gone does not fail the
  // test.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return world;
}

// Two rooms joined by the edge (10, 0)-(11, 10), listed in opposite turns.
const char kTwoRooms[] =
    "# two rooms\n"
    "sector west 0\n"
    "  0 0\n"
    "  10 0      # the shared edge starts here\n"
    "  11 10\n"
    "  -2 10.5\n"
    "sector east 2\n"
    "  10 0\n"
    "  11 10\n"
    "  25 7.25\n"
    "  22 -1\n"
    "item -1 2 65535 4 4294967295\n"
    "item 0 0 0 0 -2\n"
    "viewer 4.1 5 1280 west\n";

// Sectors and walls are counted from 1 in the model, and a neighbour of 0 marks a solid wall.
TEST(BuildRoundTrip, LoadsTheWallsHeightsAndViewerOfTheSource) {
  CompiledWorld compiled = compileWorldSource(kTwoRooms);
  auto w = load(compiled);
  ASSERT_EQ(w->sectorCount, 2);
  EXPECT_EQ(w->floorHeight[1], 0);
  // The stored height 2 gives a floor of 2 * 200 = 400 and a ceiling of 2 * 800 = 1600.
  EXPECT_EQ(w->floorHeight[2], 400);
  EXPECT_EQ(w->ceilingHeight, 1600);
  EXPECT_EQ(compiled.ceilingHeight, w->ceilingHeight);
  ASSERT_EQ(w->wallCount[1], 4);
  ASSERT_EQ(w->wallCount[2], 4);

  // Walls in the order of their edges; bounds from the ends, whichever comes
  // first; slope and intercept from the ends, rounded once.
  const Wall& bottom = w->walls[1][1];
  EXPECT_EQ(bottom.xMin, 0);
  EXPECT_EQ(bottom.xMax, 10);
  EXPECT_EQ(bottom.slope, 0.0f);
  EXPECT_EQ(bottom.intercept, 0.0f);
  EXPECT_EQ(bottom.neighbour, 0);
  const Wall& top = w->walls[1][3];  // (11, 10) to (-2, 10.5)
  EXPECT_EQ(top.xMin, -2);
  EXPECT_EQ(top.xMax, 11);
  // Compared bit for bit, so the expected values are worked out in double and rounded to float at
  // the end. Rounding an intermediate result could change the last bit.
  EXPECT_EQ(top.slope, static_cast<float>(-0.5 / 13.0));
  EXPECT_EQ(top.intercept, static_cast<float>((11.0 * 10.5 + 2.0 * 10.0) / 13.0));
  const Wall& slant = w->walls[2][3];  // (25, 7.25) to (22, -1)
  EXPECT_EQ(slant.xMin, 22);
  EXPECT_EQ(slant.xMax, 25);
  EXPECT_EQ(slant.slope, static_cast<float>(8.25 / 3.0));
  // The intercept is (-25 - 159.5) / 3 = -61.5. With slope 2.75 the line gives 60.5 - 61.5 = -1 at
  // x = 22, as the source has it.
  EXPECT_EQ(slant.intercept, static_cast<float>((25.0 * -1.0 - 22.0 * 7.25) / 3.0));

  // The shared edge is an opening in both lists, the same line in each.
  const Wall& fromWest = w->walls[1][2];
  const Wall& fromEast = w->walls[2][1];
  EXPECT_EQ(fromWest.neighbour, 2);
  EXPECT_EQ(fromEast.neighbour, 1);
  EXPECT_EQ(fromWest.xMin, 10);
  EXPECT_EQ(fromWest.xMax, 11);
  EXPECT_EQ(fromWest.slope, 10.0f);
  EXPECT_EQ(fromWest.intercept, -100.0f);
  // Compares the bytes that precede neighbour in Wall, which is stricter than ==: 0.0f and -0.0f
  // would differ here.
  EXPECT_EQ(std::memcmp(&fromWest, &fromEast, offsetof(Wall, neighbour)), 0);
  for (int k : {1, 3, 4}) EXPECT_EQ(w->walls[1][k].neighbour, 0) << k;

  // A full turn is kept as 1280 and not folded to 0.
  EXPECT_EQ(w->viewer.angle, 1280);
  EXPECT_EQ(w->viewer.x, 4.1f);
  EXPECT_EQ(w->viewer.previousX, 4.1f);
  EXPECT_EQ(w->viewer.y, 5.0f);
  EXPECT_EQ(w->viewer.previousY, 5.0f);
  EXPECT_EQ(w->viewer.sector, 1);
}

TEST(BuildRoundTrip, WritesItemsAsGivenBeforeTheViewer) {
  CompiledWorld compiled = compileWorldSource(kTwoRooms);
  const std::vector<uint8_t>& f = compiled.file;
  // Two sectors of 4 bytes and four 60-byte walls, the item count, two 12-byte items and the 20
  // bytes of the viewer: 7 + 488 + 2 + 24 + 20 = 541.
  ASSERT_EQ(f.size(), 7u + 2 * (4 + 4 * 60) + 2 + 2 * 12 + 20);
  // Counted from the end, 541 - 46 = 495, where the item count starts.
  size_t at = f.size() - 20 - 24 - 2;
  // Little-endian, four values of 16 bits and one of 32. Signed and unsigned spellings share their
  // bits: -1 and 65535 both become FF FF.
  const std::vector<uint8_t> items = {
      2,    0,                                                      // K
      0xFF, 0xFF, 2, 0, 0xFF, 0xFF, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,   // -1 2 65535 4 4294967295
      0,    0,    0, 0, 0,    0,    0, 0, 0xFE, 0xFF, 0xFF, 0xFF};  // 0 0 0 0 -2
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + static_cast<long>(at), f.end() - 20), items);
  EXPECT_EQ(compiled.itemCount, 2);
}

// Only the first positive stored height sets the ceiling, and the product
// keeps 16 bits, as the loader has it.
TEST(BuildRoundTrip, ReportsTheCeilingTheLoaderDerives) {
  // 41 * 800 = 32800 wraps to -32736, and 163 * 800 = 130400 to -672. While the result is not
  // positive a later height can still replace it: 1 after 41 gives 800, and 40 after 163 gives
  // 32000. Once it is positive it stays, so 5 and 3 do not change the 1600 set by 2.
  const struct {
    std::vector<int> heights;
    int16_t ceiling;
  } cases[] = {
      {{0, 2, 5, 3}, 1600}, {{-3, 0}, 0},  {{41}, -32736},
      {{41, 1}, 800},       {{163}, -672}, {{163, 40}, 32000},
  };
  for (const auto& c : cases) {
    std::string text;
    for (size_t i = 0; i < c.heights.size(); ++i) {
      int x = 20 * static_cast<int>(i);
      text += "sector s" + std::to_string(i) + " " + std::to_string(c.heights[i]) + "\n";
      // The corners are (x, 0), (x + 10, 0), (x + 11, 10) and (x + 1, 10), so no side is parallel
      // to the y axis.
      for (int k = 0; k < 4; ++k)
        text += std::to_string(x + (k == 1 || k == 2 ? 10 : 0) + (k >= 2 ? 1 : 0)) +
                (k >= 2 ? " 10\n" : " 0\n");
    }
    text += "viewer 5 5 0 s0\n";
    CompiledWorld compiled = compileWorldSource(text);
    EXPECT_EQ(compiled.ceilingHeight, c.ceiling) << text;
    // The compiler's own figure was checked above; this one comes from the loader, so the two
    // cannot drift apart unnoticed.
    EXPECT_EQ(load(compiled)->ceilingHeight, c.ceiling) << text;
  }
}

// The largest world the tables hold: 30 sectors, one of them with 50 walls.
TEST(BuildRoundTrip, AcceptsThirtySectorsAndFiftyWalls) {
  std::string text = "sector fan 0\n";
  // The fan lies at y = 0 and below, while the other sectors start at y = 10, so they never touch
  // it.
  for (int i = 0; i < 50; ++i)
    text += std::to_string(i * 10) + " " + std::to_string(-(i * (49 - i))) + "\n";
  for (int s = 1; s < 30; ++s) {
    int x = 20 * s;
    text += "sector s" + std::to_string(s) + " 1\n" + std::to_string(x) + " 10\n" +
            std::to_string(x + 10) + " 10\n" + std::to_string(x + 11) + " 20\n" +
            std::to_string(x + 1) + " 20\n";
  }
  // One unit below the fan's closing edge, which runs along y = 0 from x = 0 to x = 490.
  text += "viewer 250 -1 0 fan\n";
  auto w = load(compileWorldSource(text));
  EXPECT_EQ(w->sectorCount, 30);
  EXPECT_EQ(w->wallCount[1], 50);
  EXPECT_EQ(w->wallCount[30], 4);
}

}  // namespace
}  // namespace torvel
