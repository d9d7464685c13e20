// The checks for what shows up as a wrong picture, on small sources as a
// person runs them: rvx check on the source (the messages name the sectors
// and the lines) and on the world file it builds (numbers only).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/tools/rvx_run.h"

namespace torvel {
namespace {

using testing::linesOf;
using testing::RvxFolder;
using testing::RvxRun;

const std::string kWorlds = std::string(TORVEL_SOURCE_DIR) + "/tests/tools/worlds/";

struct CheckCase {
  const char* fixture;
  std::vector<std::string> fromSource;  // rvx check F.world prints exactly these
  std::vector<std::string> fromFile;    // rvx check on the built file
};

class WorldChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WorldChecks, FindWhatShowsUpAsAWrongPicture) {
  const CheckCase& c = GetParam();
  RvxFolder folder;
  const std::string source = std::string(c.fixture) + ".world";
  folder.copy(kWorlds + source, source);
  const RvxRun named = folder.run({"check", source});
  EXPECT_EQ(named.status, 1) << named.err;
  EXPECT_EQ(linesOf(named.out), c.fromSource);
  EXPECT_EQ(named.err, "rvx: '" + source + "' has " + std::to_string(c.fromSource.size()) +
                           (c.fromSource.size() == 1 ? " problem\n" : " problems\n"));

  ASSERT_EQ(folder.run({"build", source, "-o", "w.rvx"}).status, 0);
  const RvxRun numbered = folder.run({"check", "w.rvx"});
  EXPECT_EQ(numbered.status, 1);
  EXPECT_EQ(linesOf(numbered.out), c.fromFile);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, WorldChecks,
    ::testing::Values(
        CheckCase{"headroom",
                  {"sector 3 \"tall\" (headroom.world:14): headroom: its floor 3000 is at or "
                   "above the ceiling (ceilingHeight 800 + 2046 = 2846), so it shows above the "
                   "walls",
                   "sector 4 \"mid\" (headroom.world:19): headroom: the eye in it (floor 2000 + "
                   "1023) is at or above the ceiling (ceilingHeight 800 + 2046 = 2846), so the "
                   "walls vanish into the ceiling"},
                  {"sector 3: headroom: its floor 3000 is at or above the ceiling (ceilingHeight "
                   "800 + 2046 = 2846), so it shows above the walls",
                   "sector 4: headroom: the eye in it (floor 2000 + 1023) is at or above the "
                   "ceiling (ceilingHeight 800 + 2046 = 2846), so the walls vanish into the "
                   "ceiling"}},
        CheckCase{"near-miss",
                  {"sector 1 \"hall\" (near-miss.world:3): its vertex (101, 68) "
                   "(near-miss.world:6) lies 1 from sector 2 \"kitchen\" wall 3 "
                   "(near-miss.world:12), but the two sectors meet in no opening there: an "
                   "opening needs the very same two vertices in both sectors",
                   "sector 2 \"kitchen\" (near-miss.world:8): unreachable: no chain of openings "
                   "leads to it from the viewer's sector 1 \"hall\""},
                  {"sector 1: its vertex (101, 68) lies 1 from sector 2 wall 3, but the two "
                   "sectors meet in no opening there: an opening needs the very same two "
                   "vertices in both sectors",
                   "sector 2: unreachable: no chain of openings leads to it from the viewer's "
                   "sector 1"}},
        CheckCase{"unreachable",
                  {"sector 3 \"attic\" (unreachable.world:13): unreachable: no chain of openings "
                   "leads to it from the viewer's sector 1 \"hall\""},
                  {"sector 3: unreachable: no chain of openings leads to it from the viewer's "
                   "sector 1"}}),
    [](const ::testing::TestParamInfo<CheckCase>& caseInfo) {
      std::string name;
      for (char ch : std::string(caseInfo.param.fixture))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A round room of fifty walls builds with its viewer at (0, 0) inside, and
// check agrees: it finds corner gaps of its fractional corners, but the
// viewer stands inside its sector.
TEST(WorldChecks, TheViewerOfARoundRoomIsInside) {
  RvxFolder folder;
  folder.copy(kWorlds + "fifty-sided.world", "round.world");
  ASSERT_EQ(folder.run({"build", "round.world", "-o", "round.rvx"}).status, 0);
  for (const char* input : {"round.world", "round.rvx"}) {
    SCOPED_TRACE(input);
    const RvxRun run = folder.run({"check", input});
    ASSERT_FALSE(run.out.empty());
    for (const std::string& line : linesOf(run.out)) {
      EXPECT_EQ(line.find("viewer"), std::string::npos) << line;
      EXPECT_NE(line.find("corner gap"), std::string::npos) << line;
    }
  }
}

// A clean source has no problems, and neither has its file: rooms sharing
// edges on squared paper, and four rooms around a corner, two of which meet
// only there (no near miss).
TEST(WorldChecks, ACleanPlanPasses) {
  for (const char* fixture : {"three-rooms", "four-rooms"}) {
    SCOPED_TRACE(fixture);
    RvxFolder folder;
    folder.copy(kWorlds + fixture + ".world", "rooms.world");
    ASSERT_EQ(folder.run({"build", "rooms.world", "-o", "rooms.rvx"}).status, 0);
    for (const char* input : {"rooms.world", "rooms.rvx"}) {
      const RvxRun run = folder.run({"check", input});
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, std::string("rvx: '") + input + "' has no problems\n");
    }
  }
}

// With a source at hand, the messages of build, check and dump name the
// sectors and the lines; a source that does not build cannot be checked.
TEST(WorldChecks, MessagesNameTheSourcesSectorsAndLines) {
  RvxFolder folder;
  folder.copy(kWorlds + "near-miss.world", "rooms.world");
  const RvxRun build = folder.run({"build", "rooms.world", "-o", "rooms.rvx"});
  EXPECT_EQ(build.status, 0);
  EXPECT_NE(build.out.find("warning: rvx check finds 2 problems, the first: sector 1 \"hall\" "
                           "(rooms.world:3): its vertex (101, 68) (rooms.world:6) lies 1 from "
                           "sector 2 \"kitchen\" wall 3 (rooms.world:12)"),
            std::string::npos)
      << build.out;

  const RvxRun dump = folder.run({"dump", "rooms.world"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  const std::vector<std::string> lines = linesOf(dump.out);
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[0], "world source: rooms.world, compiled to a world file of 517 bytes");
  EXPECT_EQ(lines[3],
            "sector 1 \"hall\" (rooms.world:3) (byte 7): stored floor 0, scaled floor 0, 4 walls");
  EXPECT_EQ(lines[4], "  wall 1 (rooms.world:5): x 0 to 100, slope 0, intercept 0, solid");
  EXPECT_NE(dump.out.find("viewer (rooms.world:13) (byte 497): angle 0, x 50, y 30, previousX "
                          "50, previousY 30, sector 1 \"hall\"\n"),
            std::string::npos)
      << dump.out;
  // The same file, by numbers.
  EXPECT_NE(folder.run({"dump", "rooms.rvx"}).out.find("sector 1 (byte 7): stored floor 0"),
            std::string::npos);

  folder.write("bad.world", "sector a 0\n  0 0 0\n");
  const RvxRun bad = folder.run({"check", "bad.world"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.rfind("rvx: bad.world:2: a vertex is \"X Y\"", 0), 0u) << bad.err;
}

// A ceiling record: the first positive floor gives it, or a sector of its
// own, with no walls, is put in before the first positive floor; build says
// which, and the loader derives the height asked for.
TEST(WorldChecks, ACeilingRecordGivesTheCeilingAskedFor) {
  struct Case {
    const char* ceiling;
    const char* studyFloor;
    const char* said;
    const char* derived;  // rvx dump's line
  };
  const Case cases[] = {
      {"800", "1", "ceiling 800: the first positive floor, 1 of sector 3 'study', gives it",
       "ceilingHeight: 800 (set by the stored floor 1 of sector 3 \"study\")"},
      {"2400", "1",
       "ceiling 2400: sector 3, of stored floor 3 and no walls, sets it: put in before 'study' "
       "(line 16), which is now sector 4; the sectors from it on are numbered one higher and "
       "take the next band of floor colours",
       "ceilingHeight: 2400 (set by the stored floor 3 of sector 3 \"(ceiling)\")"},
      {"2400", "0",
       "ceiling 2400: sector 4, of stored floor 3 and no walls, sets it: put in after the last "
       "sector",
       "ceilingHeight: 2400 (set by the stored floor 3 of sector 4 \"(ceiling)\")"},
      {"0", "0", "ceiling 0: no floor is above 0, so none sets it",
       "ceilingHeight: 0 (no stored floor above 0)"},
  };
  const std::string plan = testing::fileText(kWorlds + "three-rooms.world");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ceiling) + " " + c.studyFloor);
    std::string source = "ceiling " + std::string(c.ceiling) + "\n" + plan;
    source.replace(source.find("study 1"), 7, std::string("study ") + c.studyFloor);
    RvxFolder folder;
    folder.write("rooms.world", source);
    const RvxRun build = folder.run({"build", "rooms.world", "-o", "rooms.rvx"});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_NE(build.out.find(std::string("\n") + c.said + "\n"), std::string::npos) << build.out;
    EXPECT_NE(folder.run({"dump", "rooms.world"}).out.find(c.derived), std::string::npos);
    const RvxRun check = folder.run({"check", "rooms.rvx"});
    EXPECT_EQ(check.status, 0) << check.out;
    // The viewer's sector keeps its number, and the viewer sees its room.
    EXPECT_NE(build.out.find("viewer in sector 1 'hall'"), std::string::npos);
  }
}

// --view names a sector; render and walk say on standard error where the
// point really lies, and still draw and walk what was asked.
struct ViewCase {
  const char* view;
  const char* warning;  // empty: none
};

TEST(WorldChecks, AViewOutsideItsSectorIsWarnedOf) {
  const ViewCase cases[] = {
      {"50,30,0,1", ""},
      {"150,30,0,1", "rvx: --view (150, 30) lies in sector 2, not in sector 1"},
      {"50,30,0,2", "rvx: --view (50, 30) lies in sector 1, not in sector 2"},
      {"350,30,0,1", "rvx: --view (350, 30) lies in sector 3, not in sector 1"},
      {"50,-30,0,1", "rvx: --view (50, -30) lies in no sector"},
      {"50,30,0,7",
       "rvx: --view (50, 30) lies in sector 1, not in sector 7, which the world "
       "does not have"},
      {"50,-30,0,7", "rvx: --view (50, -30) lies in no sector; the world has no sector 7"},
      {"100,0,0,1", ""},  // on a wall of its sector: there, as far as the viewer can tell
  };
  RvxFolder folder;
  folder.copy(kWorlds + "unreachable.world", "w.world");
  ASSERT_EQ(folder.run({"build", "w.world", "-o", "w.rvx"}).status, 0);
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.view);
    const std::string expected = *c.warning ? std::string(c.warning) + "\n" : "";
    const RvxRun walk = folder.run({"walk", "w.rvx", "--view", c.view, "--steps", "turn:1"});
    EXPECT_EQ(walk.status, 0);
    EXPECT_EQ(walk.err, expected);
    EXPECT_FALSE(walk.out.empty());
    const RvxRun render = folder.run({"render", "w.rvx", "--view", c.view, "-o", "f.raw"});
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.err, expected);
    EXPECT_EQ(testing::fileBytes(folder.path("f.raw")).size(), 64000u);
  }
}

}  // namespace
}  // namespace torvel
