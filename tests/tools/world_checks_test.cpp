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

using testing::RvxFolder;
using testing::RvxRun;

const std::string kWorlds = std::string(TORVEL_SOURCE_DIR) + "/tests/tools/worlds/";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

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

// A clean source has no problems, and neither has its file.
TEST(WorldChecks, ACleanPlanPasses) {
  RvxFolder folder;
  folder.copy(kWorlds + "three-rooms.world", "rooms.world");
  ASSERT_EQ(folder.run({"build", "rooms.world", "-o", "rooms.rvx"}).status, 0);
  for (const char* input : {"rooms.world", "rooms.rvx"}) {
    const RvxRun run = folder.run({"check", input});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("rvx: '") + input + "' has no problems\n");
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
