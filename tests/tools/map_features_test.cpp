// rvx map as a person runs it, on small worlds: the grid, the openings, the
// heading, the floor colours, the sector names of a source, the problems
// check finds and the path of a trace, each looked for at the pixels where
// the report's scale puts it.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/rvx_run.h"
#include "tests/tools/world_bytes.h"

namespace torvel {
namespace {

using testing::RvxFolder;
using testing::RvxRun;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb kBackground{24, 24, 32};
constexpr Rgb kOpening{255, 60, 200};
constexpr Rgb kArrow{255, 40, 40};
constexpr Rgb kTrace{60, 255, 255};
constexpr Rgb kProblem{255, 230, 0};

// The map as read back, and where its report says the plan lies.
struct Map {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  double scale = 0, minX = 0, minY = 0;
  Rgb at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  // The pixel of a world point.
  int px(double x) const { return static_cast<int>(std::floor(20 + (x - minX) * scale)); }
  int py(double y) const { return static_cast<int>(std::floor(20 + (y - minY) * scale)); }
  Rgb atWorld(double x, double y, int dx = 0, int dy = 0) const {
    return at(px(x) + dx, py(y) + dy);
  }
};

// Runs rvx map on `world` in the folder with `more` words and reads the map.
Map drawMap(const RvxFolder& folder, const std::string& world, std::vector<std::string> more,
            RvxRun* run = nullptr) {
  std::vector<std::string> words = {"map", world, "-o", "map.png"};
  words.insert(words.end(), more.begin(), more.end());
  const RvxRun r = folder.run(words);
  if (run != nullptr) *run = r;
  Map map;
  EXPECT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  double maxX = 0, maxY = 0;
  EXPECT_EQ(std::sscanf(r.out.c_str(),
                        "map.png: %dx%d pixels, %lf pixels a unit, x %lf to %lf right, y %lf to "
                        "%lf down",
                        &w, &h, &map.scale, &map.minX, &maxX, &map.minY, &maxY),
            7)
      << r.out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, folder.path("map.png").c_str())) return map;
  image.format = PNG_FORMAT_RGB;
  map.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, map.rgb.data(), 0, nullptr)) return map;
  map.width = static_cast<int>(image.width);
  map.height = static_cast<int>(image.height);
  EXPECT_EQ(map.width, w);
  EXPECT_EQ(map.height, h);
  return map;
}

// The two triangles of the tool tests: x 0 to 200, y -50 to 50, 3.8 pixels
// a unit, so the grid is every 20 units (76 pixels).
std::string twoRooms(const RvxFolder& folder, testing::WorldSpec world = testing::twoRooms()) {
  folder.write("w.rvx", testing::worldBytes(world));
  return "w.rvx";
}

TEST(MapFeatures, GridLinesEveryTwentyUnitsWithTheirNumbers) {
  RvxFolder folder;
  const Map map = drawMap(folder, twoRooms(folder), {});
  ASSERT_DOUBLE_EQ(map.scale, 3.8);
  // (20, -45) and (180, -45) lie outside both triangles: the line x = 20 is
  // lighter than the background beside it; x = 30 has no line.
  for (double x : {20.0, 180.0}) {
    SCOPED_TRACE(x);
    const Rgb line = map.atWorld(x, -45);
    EXPECT_EQ(map.atWorld(x, -45, -1), kBackground);
    EXPECT_EQ(map.atWorld(x, -45, 1), kBackground);
    EXPECT_GT(line.r, kBackground.r + 30);
    EXPECT_GT(line.b, kBackground.b + 30);
  }
  EXPECT_EQ(map.atWorld(30, -45), kBackground);
  // The line y = -40 runs across the picture outside the rooms too.
  EXPECT_GT(map.atWorld(10, -40).r, kBackground.r + 30);
  EXPECT_EQ(map.atWorld(10, -39), kBackground);
  // The number of x = 100 ("100", light text) in the top margin above it.
  int lit = 0;
  for (int y = 4; y < 16; ++y)
    for (int x = map.px(100) - 12; x <= map.px(100) + 12; ++x) lit += map.at(x, y).r > 200;
  EXPECT_GT(lit, 15);
}

TEST(MapFeatures, OpeningsAreDrawnFivePixelsThick) {
  RvxFolder folder;
  const Map map = drawMap(folder, twoRooms(folder), {});
  // The shared edge y = 0; at x = 150 nothing else is drawn on it.
  const int x = map.px(150);
  const int y = map.py(0);
  int first = y, last = y;
  while (map.at(x, first - 1) == kOpening) --first;
  while (map.at(x, last + 1) == kOpening) ++last;
  EXPECT_EQ(map.at(x, y), kOpening);
  EXPECT_EQ(last - first + 1, 5);
}

TEST(MapFeatures, TheArrowPointsAlongTheHeading) {
  // Heading 0 is +x (right), 320 is +y (down on the map), 640 left, 960 up.
  const struct {
    int angle;
    int dx, dy;
  } cases[] = {{0, 1, 0}, {320, 0, 1}, {640, -1, 0}, {960, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    RvxFolder folder;
    const Map map =
        drawMap(folder, twoRooms(folder), {"--view", "100,25," + std::to_string(c.angle) + ",1"});
    EXPECT_EQ(map.atWorld(100, 25, 30 * c.dx, 30 * c.dy), kArrow);
    EXPECT_NE(map.atWorld(100, 25, -30 * c.dx, -30 * c.dy), kArrow);
  }
}

TEST(MapFeatures, AViewOutsideItsSectorIsWarnedAboutAndDrawn) {
  RvxFolder folder;
  const std::string world = twoRooms(folder);
  // (100, -20) lies in sector 2, not in the sector 1 the view names.
  RvxRun run;
  const Map map = drawMap(folder, world, {"--view", "100,-20,0,1"}, &run);
  EXPECT_NE(run.err.find("--view (100, -20) lies in sector 2"), std::string::npos) << run.err;
  EXPECT_EQ(map.atWorld(100, -20, 30, 0), kArrow);
  drawMap(folder, world, {"--view", "100,20,0,1"}, &run);
  EXPECT_EQ(run.err, "");
}

TEST(MapFeatures, FloorsInTheViewersColoursOrByHeight) {
  RvxFolder folder;
  // A palette whose entry 22 (the floor of sector 1) and 38 (sector 2) are
  // known; every other entry 0.
  std::vector<uint8_t> palette(768, 0);
  const uint8_t one[3] = {10, 20, 30}, two[3] = {63, 40, 0};
  for (int c = 0; c < 3; ++c) palette[22 * 3 + c] = one[c], palette[38 * 3 + c] = two[c];
  folder.write("p.pal", palette);
  auto eight = [](int v) { return (v << 2) | (v >> 4); };
  const std::string world = twoRooms(folder);
  const Map floors = drawMap(folder, world, {"--palette", "p.pal"});
  EXPECT_EQ(floors.atWorld(130, 30), (Rgb{eight(10), eight(20), eight(30)}));
  EXPECT_EQ(floors.atWorld(130, -30), (Rgb{eight(63), eight(40), eight(0)}));
  // By height: the ramp's deep blue for the lower floor, pale yellow for the
  // higher; the palette plays no part.
  const Map heights = drawMap(folder, world, {"--colour", "height", "--palette", "p.pal"});
  EXPECT_EQ(heights.atWorld(130, 30), (Rgb{30, 50, 140}));
  EXPECT_EQ(heights.atWorld(130, -30), (Rgb{235, 225, 120}));
  EXPECT_EQ(folder.run({"map", world, "-o", "m.png", "--colour", "shade"}).status, 2);
}

TEST(MapFeatures, ProblemsAreRingedWhereTheyLie) {
  RvxFolder folder;
  // The file's viewer stands outside both rooms, at (150, 40); the viewer
  // drawn is elsewhere.
  testing::WorldSpec world = testing::twoRooms();
  world.x = 150;
  world.y = 40;
  RvxRun run;
  const Map map = drawMap(folder, twoRooms(folder, world), {"--view", "100,20,0,1"}, &run);
  EXPECT_NE(run.out.find("1 problem listed below the plan, 1 marked on it"), std::string::npos)
      << run.out;
  // A ring 8 pixels out (2 thick) round the place, its number beside it.
  EXPECT_EQ(map.atWorld(150, 40, 7, 0), kProblem);
  EXPECT_EQ(map.atWorld(150, 40, -7, 0), kProblem);
  EXPECT_EQ(map.atWorld(150, 40, 0, 7), kProblem);
  EXPECT_NE(map.atWorld(150, 40, 12, 0), kProblem);
  // A clean world has no ring and no line about problems.
  RvxRun clean;
  const Map good = drawMap(folder, twoRooms(folder), {}, &clean);
  EXPECT_EQ(clean.out.find("problem"), std::string::npos) << clean.out;
  EXPECT_NE(good.atWorld(150, 40, 7, 0), kProblem);
}

TEST(MapFeatures, AWalkIsTracedFromTheView) {
  RvxFolder folder;
  const std::string world = twoRooms(folder);
  // From (100, 20) facing +y: turn to +x, then two steps of 10 along it.
  folder.write("walk.txt", std::string("# east\nturn:-320\nmove:-10, move:-10\n"));
  RvxRun run;
  const Map map = drawMap(folder, world, {"--view", "100,20,320,1", "--trace", "walk.txt"}, &run);
  EXPECT_EQ(map.atWorld(110, 20), kTrace);        // on the path
  EXPECT_EQ(map.atWorld(120, 20, 5, 0), kTrace);  // the ring at its end
  EXPECT_EQ(map.atWorld(120, 20, 0, -5), kTrace);
  EXPECT_NE(map.atWorld(120, 20, 12, 0), kTrace);  // and no farther
  EXPECT_NE(map.atWorld(110, 25), kTrace);
  // A step the walk cannot take is the file's fault, status 1.
  folder.write("bad.txt", std::string("move:-10,jump:3\n"));
  const RvxRun bad = folder.run({"map", world, "-o", "m.png", "--trace", "bad.txt"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.txt: unknown step \"jump:3\""), std::string::npos) << bad.err;
}

TEST(MapFeatures, APlayScriptIsReplayedAndTraced) {
  RvxFolder folder;
  const std::string world = twoRooms(folder);
  // Played where the script's files are missing, it would create them: it is
  // refused and the folder is left as it was.
  folder.write("run.script", std::string("type 1\nkey Enter\nkey Escape\n"));
  const RvxRun missing = folder.run({"map", world, "-o", "m.png", "--trace", "run.script"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("which has no tsunami.rvx"), std::string::npos) << missing.err;
  EXPECT_FALSE(folder.holds("tsunami.rvx"));
  EXPECT_FALSE(folder.holds("grad.pal"));
  EXPECT_FALSE(folder.holds("m.png"));
  folder.copy(folder.path(world), "tsunami.rvx");
  folder.write("grad.pal", std::vector<uint8_t>(768, 9));
  // Quality 1, play, four steps of 3 along +x from (100, 20), leave; the
  // save is not written.
  folder.write("run.script",
               std::string("type 1\nkey Enter\nkey Up\nkey Up\nkey Up\nkey Up\nsave x.png\nkey "
                           "Escape\n"));
  RvxRun run;
  const Map map = drawMap(folder, world, {"--trace", "run.script"}, &run);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(folder.holds("x.png"));
  EXPECT_EQ(map.atWorld(112, 20, 5, 0), kTrace);  // the ring at the end
  EXPECT_EQ(map.atWorld(112, 20, 0, -5), kTrace);
  EXPECT_EQ(map.atWorld(112, 20, 0, 5), kTrace);
  EXPECT_NE(map.atWorld(112, 20, 12, 0), kTrace);
  // The folder's world is another: said, and the trace is of that world.
  testing::WorldSpec other = testing::twoRooms();
  other.y = 30;
  folder.write("tsunami.rvx", testing::worldBytes(other));
  const Map elsewhere = drawMap(folder, world, {"--trace", "run.script"}, &run);
  EXPECT_NE(run.err.find("warning: 'run.script' plays the tsunami.rvx of the current folder, "
                         "which is not 'w.rvx'"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(elsewhere.atWorld(112, 30, 5, 0), kTrace);
}

TEST(MapFeatures, ASourceIsDrawnWithItsSectorNames) {
  RvxFolder folder;
  folder.write("rooms.world", std::string("sector hall 0\n  0 0\n  100 0\n  101 60\n  1 60\n"
                                          "sector alcove 1\n  100 0\n  140 0\n  141 60\n"
                                          "  101 60\nviewer 20 30 0 hall\n"));
  ASSERT_EQ(folder.run({"build", "rooms.world", "-o", "rooms.rvx"}).status, 0);
  folder.write("zero.pal", std::vector<uint8_t>(768, 0));  // black floors
  const Map named = drawMap(folder, "rooms.world", {"--palette", "zero.pal"});
  const Map numbered = drawMap(folder, "rooms.rvx", {"--palette", "zero.pal"});
  // The same plan; the labels differ: "HALL" is four letters wide where the
  // file's map writes "1". Count the light pixels of each label's row.
  ASSERT_EQ(named.width, numbered.width);
  ASSERT_EQ(named.height, numbered.height);
  auto lightInRow = [](const Map& m, double x, double y) {
    int lit = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -20; dx <= 20; ++dx) lit += m.atWorld(x, y, dx, dy).g > 200;
    return lit;
  };
  // The hall's label at the middle of its corners, (50.5, 30).
  EXPECT_GT(lightInRow(named, 50.5, 30), 2 * lightInRow(numbered, 50.5, 30));
  EXPECT_GT(lightInRow(numbered, 50.5, 30), 5);
}

}  // namespace
}  // namespace torvel
