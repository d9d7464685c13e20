#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/world_bytes.h"
#include "tools/commands.h"

namespace torvel {
namespace {

using testing::runCommand;
using testing::Scratch;
using testing::twoRooms;

// Pixels are packed three bytes each, row after row from the top. The accessor checks no bounds,
// so tests assert the size before they use it.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The format must be set before PNG_IMAGE_SIZE, which depends on it. A row stride of 0 means rows
// without padding, as Picture indexes them. Width and height are filled in only after a full
// decode.
Picture readPng(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// The two rooms span x 0 to 200 and y -50 to 50: the longer side fills the
// picture's width; sector 1 (y > 0, lowest floor) lies below sector 2 (y < 0,
// highest floor) because +y is drawn downward. Coloured by height.
TEST(MapPng, FloorPlanFitsThePictureWithYDown) {
  Scratch scratch;
  const std::string out = scratch.path("map.png");
  const testing::CommandResult r = runCommand(
      rvx::cmdMap,
      {scratch.write("w.rvx", testing::worldBytes(twoRooms())), "-o", out, "--colour", "height"});
  ASSERT_EQ(r.status, 0) << r.failure;
  const Picture p = readPng(out);
  ASSERT_EQ(p.width, 800);
  ASSERT_GT(p.height, 420);  // 100 units at 3.8 pixels a unit, margins and legend
  ASSERT_LT(p.height, 500);
  // World (100, 30) and (100, -30): 3.8 pixels a unit from (0, -50) at (20, 20).
  const uint8_t* low = p.at(20 + 100 * 38 / 10, 20 + 80 * 38 / 10);
  const uint8_t* high = p.at(20 + 100 * 38 / 10, 20 + 20 * 38 / 10);
  EXPECT_LT(low[0], 100);  // deep blue: the lowest floor
  EXPECT_GT(low[2], 100);
  EXPECT_GT(high[0], 180);  // pale yellow: the highest
  EXPECT_GT(high[1], 180);
  const uint8_t* outside = p.at(25, 25);  // beyond the rooms' corner
  EXPECT_LT(outside[0] + outside[1] + outside[2], 120);
}

TEST(MapPng, AnyFileGivesAPicture) {
  testing::WorldSpec hostile = twoRooms();
  hostile.sectors[0].walls[0].slope = NAN;
  // The ends span the whole 32-bit range, so their difference does not fit in an int, and slope
  // times x overflows a float.
  hostile.sectors[0].walls[1] = {-2147483647 - 1, 2147483647, 3e38f, -3e38f, 0};
  hostile.sectors[1].walls[0].intercept = INFINITY;
  hostile.sectors[1].wallCount = 32767;
  hostile.x = 1e30f;
  const std::vector<std::vector<uint8_t>> files = {
      testing::worldBytes(hostile), {}, {'R', 'K', 'v', '1', '0', 0xff, 0x7f}};
  Scratch scratch;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string out = scratch.path("map.png");
    // The path is the same in every round; a picture left from the round before would hide a run
    // that wrote none.
    std::filesystem::remove(out);
    const testing::CommandResult r = runCommand(
        rvx::cmdMap, {scratch.write("w.rvx", files[i]), "-o", out, "--view=-5,3,1280,1"});
    EXPECT_EQ(r.status, 0) << r.failure;
    const Picture p = readPng(out);
    EXPECT_GT(p.width, 0);
    EXPECT_LE(p.width, 1000);
    EXPECT_LE(p.height, 2000);
  }
}

TEST(MapPng, BadArgumentsFail) {
  Scratch scratch;
  const std::string world = scratch.write("w.rvx", testing::worldBytes(twoRooms()));
  // A command line it cannot take is status 2, a file it cannot read 1.
  const std::vector<std::pair<std::vector<std::string>, int>> bad = {
      {{world}, 2},
      {{world, "-o", scratch.path("map.gif")}, 2},
      {{scratch.path("absent.rvx"), "-o", scratch.path("map.png")}, 1},
      {{world, "-o", scratch.path("map.png"), "--view", "1,2,1281,1"}, 2},
      {{world, "-o", scratch.path("map.png"), "--colour", "rainbow"}, 2},
      {{"-", "-o", scratch.path("map.png"), "--trace", "-"}, 2},
      {{world, "-o", scratch.path("map.png"), "--trace", scratch.path("absent.walk")}, 1},
  };
  for (const auto& [args, status] : bad) {
    SCOPED_TRACE(args.size());
    EXPECT_EQ(runCommand(rvx::cmdMap, args).status, status);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.path("absent.rvx")));
}

}  // namespace
}  // namespace torvel
