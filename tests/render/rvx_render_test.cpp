// rvx render and rvx walk, run through their command functions on world
// files written into a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "tests/render/render_machine.h"
#include "tests/world/world_file.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "world/movement.h"
#include "world/tables.h"

namespace torvel {
namespace {

using testing::InScratchFolder;
using testing::WorldFileBytes;

// A path that cannot be opened yields an empty vector rather than an error, so the size assertions
// in the tests below also catch an output that was never written.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the words by value because a command gets mutable char pointers; they point into these
// strings, which must live and stay unresized until the command returns. No program name comes
// first: argv[0] is the first argument. No null pointer follows the last word either, so a command
// must go by its count.
int run(int (*command)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return command(static_cast<int>(argv.size()), argv.data());
}

// Sector 1 (stored height 0) opens about 50 ahead into sector 2 (stored
// height 1, so floor 200 and a ceiling value of 800), closed about 100 ahead.
struct RvxTest : ::testing::Test {
  InScratchFolder folder{"torvel-world"};

  void SetUp() override {
    WorldFileBytes file;
    file.magic().i16(2);
    // A wall's line is y = slope * x + offset: -1000 * x + 50000 crosses y = 0 at x = 50, and
    // between 49 and 51 it runs from y = 1000 to -1000. The last number is the sector beyond, with
    // 0 for a solid wall.
    file.sector(0, 1).wall(49, 51, -1000.0f, 50000.0f, 2);
    file.sector(1, 2).wall(49, 51, -1000.0f, 50000.0f, 1).wall(99, 101, -1000.0f, 100000.0f, 0);
    file.i16(0).viewer(0, 0.0f, 0.0f, 0.0f, 0.0f, 1);
    file.save("step.rvx");
  }

  // The same world in memory, and frames drawn from it as play would.
  struct Direct : RenderMachine {
    // Repeats the world of SetUp by hand in its loaded form, heights already scaled and walls
    // counted from 1. A change to either copy must be made in the other, or the frame comparisons
    // fail.
    Direct() {
      WorldModel& w = *world;
      w.sectorCount = 2;
      w.ceilingHeight = 800;
      w.floorHeight[2] = 200;
      w.wallCount[1] = 1;
      w.walls[1][1] = Wall{49, 51, -1000.0f, 50000.0f, 2};
      w.wallCount[2] = 2;
      w.walls[2][1] = Wall{49, 51, -1000.0f, 50000.0f, 1};
      w.walls[2][2] = Wall{99, 101, -1000.0f, 100000.0f, 0};
    }
    // Successive calls share one world and one caster, so what a frame leaves in the caster
    // reaches the next, as it does in a run with several frame steps.
    std::vector<uint8_t> frame(int16_t quality) {
      render(quality);
      return pixels();
    }
  };
};

TEST_F(RvxTest, RenderWritesTheFrameRowByRow) {
  ASSERT_EQ(run(rvx::cmdRender, {"step.rvx", "-o", "a.raw"}), 0);
  const std::vector<uint8_t> raw = fileBytes("a.raw");
  // One byte per pixel: 320 * 200 = 64000, with pixel (x, y) at y * 320 + x.
  ASSERT_EQ(raw.size(), 64000u);
  Direct direct;
  EXPECT_EQ(raw, direct.frame(0));
  EXPECT_EQ(raw[100 * 320 + 160], 25);  // the wall straight ahead
  EXPECT_EQ(raw[117 * 320 + 160], 36);  // the riser of sector 2

  // Quality 1, as a person numbers it, is the finest: the default.
  ASSERT_EQ(run(rvx::cmdRender, {"step.rvx", "--quality", "1", "-o", "q.raw"}), 0);
  EXPECT_EQ(fileBytes("q.raw"), raw);

  // The file's own viewer, given as a view, and a view of another place.
  ASSERT_EQ(run(rvx::cmdRender, {"step.rvx", "--view", "0,0,0,1", "-o", "b.raw"}), 0);
  EXPECT_EQ(fileBytes("b.raw"), raw);
  ASSERT_EQ(
      run(rvx::cmdRender, {"step.rvx", "--view=-20.5,3,1270,1", "--quality", "2", "-o", "c.raw"}),
      0);
  Direct moved;
  // The view reads x, y, heading, sector, while Viewer starts with the heading. The command's
  // quality 2 is renderFrame's 1, hence frame(1).
  moved.world->viewer = Viewer{1270, -20.5f, 0.0f, 3.0f, 0.0f, 1, 0};
  EXPECT_EQ(fileBytes("c.raw"), moved.frame(1));
}

TEST_F(RvxTest, StepsKeepOneStateAcrossFrames) {
  ASSERT_EQ(
      run(rvx::cmdRender, {"step.rvx", "--steps",
                           "frame,turn:640,quality:3,frame,move:3,turn:-600,frame", "-o", "s.raw"}),
      0);
  const std::vector<uint8_t> raw = fileBytes("s.raw");
  ASSERT_EQ(raw.size(), 3 * 64000u);
  Direct direct;
  // These calls must keep the order of the steps above. The quality of 3 holds until changed, so
  // the second and third frames both use 2 here; the heading goes 0, 640, then 640 - 600 = 40.
  std::vector<uint8_t> want = direct.frame(0);
  turnViewer(*direct.world, 640);
  const std::vector<uint8_t> second = direct.frame(2);
  moveViewer(*direct.world, *direct.tables, 3);
  turnViewer(*direct.world, -600);
  const std::vector<uint8_t> third = direct.frame(2);
  want.insert(want.end(), second.begin(), second.end());
  want.insert(want.end(), third.begin(), third.end());
  EXPECT_EQ(raw, want);

  // A new run starts the file again.
  ASSERT_EQ(run(rvx::cmdRender, {"step.rvx", "--steps", "frame", "-o", "s.raw"}), 0);
  // The earlier run left three frames in s.raw; a size of one frame shows that the file is
  // replaced, not appended to.
  EXPECT_EQ(fileBytes("s.raw").size(), 64000u);
}

TEST_F(RvxTest, NumberedPngPerFrame) {
  // The %d takes the frame's number, counted from 1. Without it a PNG name serves a single frame
  // only, as one.png does below; two frames into two.png are refused in the next test.
  ASSERT_EQ(run(rvx::cmdRender, {"step.rvx", "--steps", "frame,turn:5,frame", "-o", "f%d.png"}), 0);
  for (const char* name : {"f1.png", "f2.png"}) {
    const std::vector<uint8_t> png = fileBytes(name);
    ASSERT_GT(png.size(), 8u) << name;
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[2], 'N');
    EXPECT_EQ(png[3], 'G');
  }
  EXPECT_FALSE(folder.holds("f3.png"));
  ASSERT_EQ(run(rvx::cmdRender, {"step.rvx", "-o", "one.png"}), 0);
  EXPECT_TRUE(folder.holds("one.png"));
}

TEST_F(RvxTest, BadArgumentsAndFilesFail) {
  WorldFileBytes().text("RKV10").save("bad.rvx");
  // Quality runs from 1 to 3, a heading of 1281 is too large, and 40000 does not fit in 16 signed
  // bits. An empty step is an error, and an output name may hold one plain %d and no other
  // conversion.
  const std::vector<std::vector<std::string>> cases = {
      {"missing.rvx", "-o", "a.raw"},
      {"bad.rvx", "-o", "a.raw"},
      {".", "-o", "a.raw"},
      {"step.rvx"},
      {"step.rvx", "-o", "a.bmp"},
      {"step.rvx", "--quality", "4", "-o", "a.raw"},
      {"step.rvx", "--quality", "0", "-o", "a.raw"},
      {"step.rvx", "--steps", "quality:0,frame", "-o", "a.raw"},
      {"step.rvx", "--view", "0,0,1281,1", "-o", "a.raw"},
      {"step.rvx", "--view", "0,0,0", "-o", "a.raw"},
      {"step.rvx", "--steps", "frame,jump:3", "-o", "a.raw"},
      {"step.rvx", "--steps", "turn:40000,frame", "-o", "a.raw"},
      {"step.rvx", "--steps", "frame,,frame", "-o", "a.raw"},
      {"step.rvx", "--steps", "frame,frame", "-o", "two.png"},
      {"step.rvx", "--steps", "frame", "-o", "f%s.png"},
      {"step.rvx", "--steps", "frame", "-o", "f%d%d.png"},
      {"step.rvx", "--steps", "frame", "-o", "f%5d.png"},
      {"step.rvx", "--palette", "missing.pal", "-o", "a.png"},
  };
  for (const auto& words : cases) {
    std::string line;
    for (const auto& w : words) line += w + " ";
    EXPECT_THROW(run(rvx::cmdRender, words), cli::Failure) << line;
  }
  EXPECT_FALSE(folder.holds("missing.rvx"));  // not created by the attempt
  // Checks the message only: this block would pass if nothing were thrown, but the loop above
  // already requires bad.rvx to fail.
  try {
    run(rvx::cmdRender, {"bad.rvx", "-o", "a.raw"});
  } catch (const cli::Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("magic"), std::string::npos) << failure.what();
  }
}

TEST_F(RvxTest, WalkPrintsTheFinalState) {
  // Each line printed is x, y, heading, sector. A negative move goes forward: at heading 0,
  // move:-100 takes x from 10 to 110 and the viewer into sector 2. Empty steps print the view
  // unchanged.
  const struct {
    std::string view;
    std::string steps;
    std::string line;
  } cases[] = {
      // Through the opening at 50 and past the wall of sector 2 in one step.
      {"10,0,0,1", "move:-100", "110 0 0 2\n"},
      {"10,0,0,1", "", "10 0 0 1\n"},
      {"-0.5,0.25,1270,1", "turn:15,turn:-15", "-0.5 0.25 1270 1\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    // The view is joined to its option by = so that one beginning with a minus sign, as in the
    // last case, stays in the same word.
    const int status = run(rvx::cmdWalk, {"step.rvx", "--view=" + c.view, "--steps", c.steps});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line) << c.view << " " << c.steps;
    EXPECT_EQ(status, 0);
  }

  // Reals as %.9g: a step at heading 17 lands off the grid.
  Direct direct;
  direct.world->viewer = Viewer{17, 1.0f, 0.0f, 2.0f, 0.0f, 1, 0};
  // The expected position comes from the same movement code, so it carries the same float
  // rounding; nine significant digits are enough to tell any two floats apart.
  moveViewer(*direct.world, *direct.tables, -7);
  char want[64];
  std::snprintf(want, sizeof want, "%.9g %.9g 17 1\n", static_cast<double>(direct.world->viewer.x),
                static_cast<double>(direct.world->viewer.y));
  ::testing::internal::CaptureStdout();
  run(rvx::cmdWalk, {"step.rvx", "--view", "1,2,17,1", "--steps", "move:-7"});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), want);

  // Unlike render, walk needs both a view and steps, and it refuses a frame step. Each list needs
  // at least two words, since the failure message reads words[1].
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"step.rvx", "--steps", "move:1"},
           {"step.rvx", "--view", "0,0,0,1"},
           {"step.rvx", "--view", "0,0,0,1", "--steps", "frame"},
           {"missing.rvx", "--view", "0,0,0,1", "--steps", "move:1"},
       })
    EXPECT_THROW(run(rvx::cmdWalk, words), cli::Failure) << words[0] << " " << words[1];
}

}  // namespace
}  // namespace torvel
