// What rvx build refuses, each with the line it names and the gist of why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/commands.h"
#include "tools/world_source.h"

namespace torvel {
namespace {

using worldsource::compileWorldSource;
using worldsource::SourceError;

// A four-sided sector whose lower left corner is (x, y), 10 wide and 10 high
// with slanted sides (no edge may be parallel to the y axis).
std::string box(const std::string& name, int x, int y, int height = 0) {
  auto p = [](int px, int py) {
    return "  " + std::to_string(px) + " " + std::to_string(py) + "\n";
  };
  // For (0, 0) the corners are (0, 0), (10, 0), (11, 10) and (1, 10). The shift of 1 at the top
  // gives the sides their slant. Another box at x + 10 on the same y shares the whole slanted
  // side.
  return "sector " + name + " " + std::to_string(height) + "\n" + p(x, y) + p(x + 10, y) +
         p(x + 11, y + 10) + p(x + 1, y + 10);
}
// Stands inside a box named a at (0, 0), whose sides at y = 5 are at x = 0.5 and 10.5. Cases that
// add it to such a box are thus not refused for the viewer's place.
const std::string kViewer = "viewer 5 5 0 a\n";

std::string manySectors(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += box(std::string(1, 's').append(std::to_string(i)), 20 * i, 0);
  return text + "viewer 5 5 0 s0\n";
}

std::string manyVertices(int n) {
  // A fan of n vertices on a convex arc, no two with the same x.
  std::string text = "sector a 0\n";
  for (int i = 0; i < n; ++i)
    text += "  " + std::to_string(i * 10) + " " + std::to_string(-(i * (n - 1 - i))) + "\n";
  // Just below the middle of the closing edge, inside the arc: (255, -1) for n = 51.
  return text + "viewer " + std::to_string(n * 5) + " -1 0 a\n";
}

// One refused source and what its error must say. Lines count from 1, and `what` also becomes the
// test's name, so it must stay distinct after punctuation is replaced.
struct Refusal {
  const char* what;
  std::string source;
  int line;
  const char* reason;  // a fragment of the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Refusal's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.what;
}

class BuildRefuses : public ::testing::TestWithParam<Refusal> {};

// Accepting the source fails the test at FAIL. Only a SourceError is caught here; another
// exception type reaches GoogleTest and fails the case there.
TEST_P(BuildRefuses, NamingTheLineAndTheReason) {
  const Refusal& r = GetParam();
  try {
    compileWorldSource(r.source);
    FAIL() << "accepted";
  } catch (const SourceError& e) {
    // Both checks are EXPECTs, so a wrong line does not hide a wrong reason.
    EXPECT_EQ(e.line, r.line) << e.what();
    EXPECT_NE(e.reason.find(r.reason), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BuildRefuses,
    ::testing::Values(
        Refusal{"unknown record", "# a comment\n" + box("a", 0, 0) + "wall 1 2\n" + kViewer, 7,
                "unknown record"},
        Refusal{"vertex before any sector", "  0 0\n", 1, "outside a sector"},
        Refusal{"two vertices that round to one",
                "sector a 0\n  0 0\n  10.2 5\n  0 10\nsector b 0\n  20 0\n  20 10\n  10.4 5\n"
                "viewer 2 5 0 a\n",
                8, "both become (10, 5)"},
        Refusal{"y not a number", "sector a 0\n  0 zero\n", 2, "must be a number"},
        Refusal{"y not finite", "sector a 0\n  0 inf\n", 2, "must be a number"},
        Refusal{"coordinate too far", "sector a 0\n  0 40000\n", 2, "must lie within"},
        Refusal{"vertex with three numbers", "sector a 0\n  0 0 0\n", 2, "\"X Y\""},
        Refusal{"sector record too short", "sector a\n", 1, "sector NAME HEIGHT"},
        Refusal{"bad sector name", "sector 9a 0\n", 1, "sector name"},
        Refusal{"sector defined twice", box("a", 0, 0) + box("a", 20, 0) + kViewer, 6,
                "already defined on line 1"},
        Refusal{"height that would wrap", box("a", 0, 0, 164) + kViewer, 1, "-163 to 163"},
        Refusal{"negative height that would wrap", box("a", 0, 0, -164) + kViewer, 1,
                "-163 to 163"},
        Refusal{"31 sectors", manySectors(31), 151, "more than 30 sectors"},
        Refusal{"51 walls", manyVertices(51), 52, "more than 50"},
        Refusal{"viewer on a wall once the plan is moved",
                "sector a 0\n  0 0\n  10 0\n  10 10\n  0 10\nviewer 0.5 5 0 a\n", 6,
                "stands on a wall) once its vertices are moved to whole x"},
        Refusal{"two vertices", "sector a 0\n  0 0\n  10 0\n" + kViewer, 1, "at least 3"},
        Refusal{"repeated vertex", "sector a 0\n  0 0\n  10 0\n  10 0\n", 4, "not closed"},
        Refusal{"first vertex repeated at the end",
                "sector a 0\n  0 0\n  10 0\n  11 10\n  0 0\n" + kViewer, 5, "closes by itself"},
        Refusal{"bow tie", "sector a 0\n  0 0\n  10 10\n  11 0\n  1 10\n" + kViewer, 5,
                "crosses itself"},
        Refusal{"edge folding back", "sector a 0\n  0 0\n  10 0\n  5 0\n  6 10\n" + kViewer, 4,
                "crosses itself"},
        Refusal{"no area", "sector a 0\n  0 0\n  1 1\n  2 2\n" + kViewer, 4, "crosses itself"},
        Refusal{"sector inside another",
                box("a", 0, 0) + "sector b 0\n  3 3\n  6 3\n  7 6\n" + kViewer, 6, "overlaps"},
        Refusal{"crossing sectors", box("a", 0, 0) + box("b", 5, 5) + kViewer, 6,
                "overlaps sector 'a' (line 1)"},
        Refusal{"the same sector twice", box("a", 0, 0) + box("b", 0, 0) + kViewer, 8, "same side"},
        Refusal{"sharing part of an edge",
                box("a", 0, 0) + "sector b 0\n  0 0\n  5 0\n  4 -10\n" + kViewer, 8, "part of"},
        Refusal{"edge shared by three sectors",
                box("a", 0, 0) + "sector b 0\n  0 0\n  10 0\n  5 -10\n" +
                    "sector c 0\n  0 0\n  10 0\n  5 5\n" + kViewer,
                12, "exactly two sectors"},
        Refusal{"no sector", "# empty\n", 1, "no sector"},
        Refusal{"no viewer", box("a", 0, 0), 5, "no viewer"},
        Refusal{"two viewers", box("a", 0, 0) + kViewer + kViewer, 7, "second viewer"},
        Refusal{"viewer in an unknown sector", box("a", 0, 0) + "viewer 5 5 0 b\n", 6,
                "unknown sector 'b'"},
        Refusal{"viewer outside its sector", box("a", 0, 0) + box("b", 20, 0) + "viewer 5 5 0 b\n",
                11, "not inside"},
        Refusal{"viewer on a wall", box("a", 0, 0) + "viewer 5 0 0 a\n", 6, "stands on a wall"},
        Refusal{"heading beyond a turn", box("a", 0, 0) + "viewer 5 5 1281 a\n", 6, "0 to 1280"},
        Refusal{"ceiling not a multiple of 800", "ceiling 1000\n" + box("a", 0, 0) + kViewer, 1,
                "steps of 800, not 1000"},
        Refusal{"ceiling beyond what does not wrap", "ceiling 32800\n" + box("a", 0, 0) + kViewer,
                1, "0 to 32000"},
        Refusal{"ceiling 0 under a positive floor",
                "ceiling 0\n" + box("a", 0, 0) + box("b", 10, 0, 2) + kViewer, 1,
                "sector 'b' (line 7) has 2"},
        Refusal{"two ceiling records", "ceiling 800\n" + box("a", 0, 0) + "ceiling 800\n" + kViewer,
                7, "a second ceiling record (the first is on line 1)"},
        Refusal{"item of four values", box("a", 0, 0) + "item 1 2 3 4\n" + kViewer, 6,
                "item A B C D E"},
        Refusal{"item value beyond 16 bits", box("a", 0, 0) + "item 1 2 65536 4 5\n" + kViewer, 6,
                "item value 3"}),
    [](const ::testing::TestParamInfo<Refusal>& caseInfo) {
      // GoogleTest takes only letters, digits and underscores in a case name and wants each one
      // unique, so "31 sectors" becomes "31_sectors".
      std::string name;
      for (char c : std::string(caseInfo.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The command prints "rvx: SOURCE:LINE: reason" on one line and writes nothing.
TEST(BuildCommand, ReportsARefusalAsSourceLineReason) {
  // The process id gives each running test program its own folder.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rvx_build_refusal_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string source = (dir / "bad.world").string();
  std::string out = (dir / "bad.rvx").string();
  // A file left over from an earlier run would make the check that nothing was written fail.
  std::filesystem::remove(out);
  std::ofstream(source) << box("a", 0, 0) << "viewer 50 50 0 a\n";
  // argv needs writable characters, so the option is held in a string of its own rather than
  // passed as a literal.
  std::string o = "-o";
  // Holds just the words after the command's name. The pointers go into the three strings, which
  // must stay alive and unchanged until runCommand returns.
  char* argv[] = {source.data(), o.data(), out.data()};
  ::testing::internal::CaptureStderr();
  int status = rvx::runCommand(*rvx::findCommand("build"), 3, argv);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // prefix.
  EXPECT_EQ(err.rfind("rvx: " + source + ":6: ", 0), 0u) << err;
  // Exactly one newline means the whole report fits on one line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(std::filesystem::exists(out));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace torvel
