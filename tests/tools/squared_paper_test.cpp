// A plan drawn on squared paper: rooms with edges parallel to the y axis.
// rvx build moves what the world file cannot hold, says so, and the rooms are
// drawn where they were drawn, within the nudge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/rvx_run.h"

namespace torvel {
namespace {

using testing::RvxFolder;
using testing::RvxRun;

const std::string kWorlds = std::string(TORVEL_SOURCE_DIR) + "/tests/tools/worlds/";

TEST(SquaredPaper, AThreeRoomPlanBuildsAndSaysWhatItMoved) {
  RvxFolder folder;
  folder.copy(kWorlds + "three-rooms.world", "rooms.world");
  const RvxRun run = folder.run({"build", "rooms.world", "-o", "rooms.rvx"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "rooms.world:7: moved (100, 60) to (101, 60) in sectors 'hall', 'kitchen', 'study': "
            "an edge parallel to the y axis\n"
            "rooms.world:9: moved (0, 120) to (1, 120) in sector 'hall': an edge parallel to the "
            "y axis\n"
            "rooms.world:13: moved (200, 60) to (201, 60) in sectors 'kitchen', 'study': an edge "
            "parallel to the y axis\n"
            "moved 3 vertices to fit the world file (whole x, no wall parallel to the y axis), "
            "none by more than 1 in x\n"
            "ceilingHeight 800 (800 x the stored floor height 1 of sector 3 'study')\n"
            "rooms.rvx: 3 sectors, 13 walls (6 of them openings), 0 items, viewer in sector 1 "
            "'hall'\n");
  // The very file the same plan drawn in the legal form by hand gives, so
  // every picture of it is that plan's.
  folder.copy(kWorlds + "three-rooms-by-hand.world", "hand.world");
  ASSERT_EQ(folder.run({"build", "hand.world", "-o", "hand.rvx"}).status, 0);
  EXPECT_TRUE(folder.read("rooms.rvx") == folder.read("hand.rvx"));
}

TEST(SquaredPaper, FractionalXGoesToTheNearestWholeX) {
  RvxFolder folder;
  folder.write("a.world", "sector a 0\n  0.4 0\n  10.6 0.5\n  11 10\n  -0.5 10\nviewer 5 5 0 a\n");
  const RvxRun run = folder.run({"build", "a.world", "-o", "a.rvx"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("a.world:2: moved (0.4, 0) to (0, 0) in sector 'a': x must be whole\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("a.world:3: moved (10.6, 0.5) to (11, 0.5) in sector 'a': x must be "
                         "whole\n"),
            std::string::npos);
  // -0.5 goes to -1 (half away from zero), off the line x = 0 of (0, 0).
  EXPECT_NE(run.out.find("a.world:5: moved (-0.5, 10) to (-1, 10) in sector 'a': x must be "
                         "whole\n"),
            std::string::npos);
  // (10.6, 0.5) and (11, 10) make an edge parallel to the y axis once moved.
  EXPECT_NE(run.out.find("moved (11, 10) to (12, 10) in sector 'a': an edge parallel to the y "
                         "axis"),
            std::string::npos);
  EXPECT_NE(run.out.find("moved 4 vertices"), std::string::npos);
}

// From the middle of each room, looking along each axis: the floor under the
// centre column is the room's own, and the wall that ends the centre ray
// stands at the distance of the plan as drawn, within the nudge of 1.
TEST(SquaredPaper, TheRoomsAreDrawnWhereTheyWereDrawn) {
  struct Look {
    const char* view;  // X,Y,ANGLE,SECTOR
    int floor;         // of the viewer's sector (x 200)
    double distance;   // to the solid wall ahead, as drawn
  };
  const Look looks[] = {
      {"50,30,0,1", 0, 150},     {"50,30,320,1", 0, 90},     {"50,30,640,1", 0, 50},
      {"50,30,960,1", 0, 30},    {"150,30,0,2", 0, 50},      {"150,30,320,2", 0, 90},
      {"150,30,640,2", 0, 150},  {"150,30,960,2", 0, 30},    {"150,90,0,3", 200, 50},
      {"150,90,320,3", 200, 30}, {"150,90,640,3", 200, 150}, {"150,90,960,3", 200, 90},
  };
  RvxFolder folder;
  folder.copy(kWorlds + "three-rooms.world", "rooms.world");
  ASSERT_EQ(folder.run({"build", "rooms.world", "-o", "rooms.rvx"}).status, 0);
  for (const Look& look : looks) {
    SCOPED_TRACE(look.view);
    const RvxRun run = folder.run({"render", "rooms.rvx", "--view", look.view, "-o", "f.raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<uint8_t> frame = testing::fileBytes(folder.path("f.raw"));
    ASSERT_EQ(frame.size(), 64000u);
    const int sector = look.view[std::string(look.view).size() - 1] - '0';
    EXPECT_EQ(frame[199 * 320 + 160], sector * 16 + 6);
    // The top of the wall: the first row of the centre column below the
    // ceiling (75), 100 - round((1023 - eye + ceilingHeight) / d).
    int top = 0;
    while (top < 200 && frame[static_cast<size_t>(top) * 320 + 160] == 75) ++top;
    const double n = 1023 - look.floor + 800;
    const int nearest = 100 - static_cast<int>(std::lround(n / (look.distance - 1)));
    const int farthest = 100 - static_cast<int>(std::lround(n / (look.distance + 1)));
    EXPECT_GE(top, nearest);
    EXPECT_LE(top, farthest);
  }
}

}  // namespace
}  // namespace torvel
