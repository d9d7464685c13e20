// A world file cut short is said to end in the record it ends in, named with
// its bytes: the demo world, cut inside a wall, exactly where a record
// starts and inside the viewer block, through rvx dump and rvx check.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_names.h"
#include "tests/tools/rvx_run.h"

namespace torvel {
namespace {

using testing::RvxFolder;
using testing::RvxRun;

// Where the records of a whole world file start, read from its counts:
// magic (5 bytes), sector count (2), for each sector its floor and wall
// count (4) and walls (60 each), item count (2), items (12 each), viewer (20).
struct Layout {
  // Indexed from 0 while the reports count from 1: sectorStarts[3] belongs to sector 4, and
  // wallStarts[1][0] to wall 1 of sector 2.
  std::vector<size_t> sectorStarts;
  std::vector<std::vector<size_t>> wallStarts;
  size_t itemCountStart = 0;
  size_t viewerStart = 0;
  // One past the last byte, so it equals the size of a whole file.
  size_t end = 0;
};

int16_t int16At(const std::vector<uint8_t>& bytes, size_t at) {
  // Low byte first. The cast through 16 bits restores the sign: FF FF becomes -1, not 65535.
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

// Follows the counts without checking bounds, so `bytes` must hold a whole file.
Layout layoutOf(const std::vector<uint8_t>& bytes) {
  Layout layout;
  size_t at = 5;
  const int sectors = int16At(bytes, at);
  at += 2;
  for (int s = 0; s < sectors; ++s) {
    layout.sectorStarts.push_back(at);
    const int walls = int16At(bytes, at + 2);
    at += 4;
    // Added even for a sector without walls, to keep wallStarts in step with sectorStarts.
    layout.wallStarts.emplace_back();
    for (int w = 0; w < walls; ++w, at += 60) layout.wallStarts.back().push_back(at);
  }
  layout.itemCountStart = at;
  // The count is read at the old `at`, before the sum moves it: three items advance it by 2 + 36
  // bytes.
  at += 2 + 12 * static_cast<size_t>(int16At(bytes, at));
  layout.viewerStart = at;
  layout.end = at + 20;
  return layout;
}

// Both ends are inclusive: start 195 and size 60 give " (bytes 195 to 254)".
std::string bytesOf(size_t start, size_t size) {
  return " (bytes " + std::to_string(start) + " to " + std::to_string(start + size - 1) + ")";
}

struct Cut {
  const char* about;
  // Works from the layout, so a cut stays in its record when the demo world changes size.
  size_t (*at)(const Layout&);
  std::string (*where)(const Layout&);  // what the file ends in
  bool countsWhole;                     // all counts read: the layout's end is called for
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Cut.
void PrintTo(const Cut& c, std::ostream* os) {
  *os << c.about;
}

class CutWorld : public ::testing::TestWithParam<Cut> {};

TEST_P(CutWorld, EndsInTheRecordItIsCutIn) {
  const Cut& c = GetParam();
  ASSERT_TRUE(std::filesystem::exists(testing::kDemoWorld))
      << testing::kDemoWorld << " is missing: it is made by the torvel_data target";
  const std::vector<uint8_t> whole = testing::fileBytes(testing::kDemoWorld);
  const Layout layout = layoutOf(whole);
  // Shows that the layout fits the file before any cut is placed by it.
  ASSERT_EQ(layout.end, whole.size());
  const size_t at = c.at(layout);
  RvxFolder folder;
  // Keeps the bytes before `at`, which makes `at` the offset of the first missing byte; 0 writes
  // an empty file.
  folder.write("cut.rvx", std::vector<uint8_t>(whole.begin(), whole.begin() + at));

  // Stops short of the total, which is checked only when every count survives the cut.
  const std::string ends =
      "ends " + c.where(layout) + ", at byte " + std::to_string(at) + " of the ";
  // A cut file can still be dumped, so dump returns 0 where check returns 1.
  const RvxRun dump = folder.run({"dump", "cut.rvx"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("\nend: the file " + ends), std::string::npos) << dump.out;
  const RvxRun check = folder.run({"check", "cut.rvx"});
  EXPECT_EQ(check.status, 1);
  // The added newline lets the match succeed on the report's first line too.
  EXPECT_NE(("\n" + check.out).find("\nfile: " + ends), std::string::npos) << check.out;
  if (c.countsWhole) {
    EXPECT_NE(check.out.find(ends + std::to_string(layout.end) + " its counts call for"),
              std::string::npos)
        << check.out;
  }
}

// A cut exactly where a record starts is reported as "before" it, and one even a byte further as
// "inside" it. Start + 19 leaves out just the viewer's last byte.
INSTANTIATE_TEST_SUITE_P(
    Demo, CutWorld,
    ::testing::Values(
        Cut{"inside the viewer block", [](const Layout& l) { return l.viewerStart + 2; },
            [](const Layout& l) { return "inside the viewer block" + bytesOf(l.viewerStart, 20); },
            true},
        Cut{"inside the last byte of the viewer block",
            [](const Layout& l) { return l.viewerStart + 19; },
            [](const Layout& l) { return "inside the viewer block" + bytesOf(l.viewerStart, 20); },
            true},
        Cut{"at the start of the viewer block", [](const Layout& l) { return l.viewerStart; },
            [](const Layout& l) { return "before the viewer block" + bytesOf(l.viewerStart, 20); },
            true},
        Cut{"inside the item count", [](const Layout& l) { return l.itemCountStart + 1; },
            [](const Layout& l) { return "inside the item count" + bytesOf(l.itemCountStart, 2); },
            false},
        Cut{"inside a wall", [](const Layout& l) { return l.wallStarts[1][0] + 30; },
            [](const Layout& l) {
              // Thirty of the wall's 60 bytes remain.
              return "inside wall 1 of sector 2" + bytesOf(l.wallStarts[1][0], 60);
            },
            false},
        Cut{"at the start of a wall", [](const Layout& l) { return l.wallStarts[2][1]; },
            [](const Layout& l) {
              // Wall 1 of sector 3 is complete here, so the report names the next wall, of which
              // no byte is left.
              return "before wall 2 of sector 3" + bytesOf(l.wallStarts[2][1], 60);
            },
            false},
        Cut{"at the start of a sector", [](const Layout& l) { return l.sectorStarts[3]; },
            [](const Layout& l) {
              // Floor and wall count form one record of 4 bytes, so both are named together.
              return "before the floor and wall count of sector 4" + bytesOf(l.sectorStarts[3], 4);
            },
            false},
        Cut{"inside the magic", [](const Layout&) -> size_t { return 3; },
            [](const Layout&) { return "inside the magic" + bytesOf(0, 5); }, false},
        Cut{"empty", [](const Layout&) -> size_t { return 0; },
            [](const Layout&) { return "before the magic" + bytesOf(0, 5); }, false}),
    [](const ::testing::TestParamInfo<Cut>& caseInfo) {
      // GoogleTest wants unique names of letters, digits and underscores, so a phrase with spaces
      // cannot serve as it stands.
      return testnames::caseName(caseInfo.index, caseInfo.param.about);
    });

}  // namespace
}  // namespace torvel
