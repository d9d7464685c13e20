/*
 * Checks painting, display modes and the colour table through the state a Pc keeps in memory, with
 * no backend attached. Painted pixels are read back in two ways, by whole-screen copy and by
 * single pixel, and both must agree with the expected picture. The colour tests write components
 * one at a time and follow how the position moves on. The mode tests pin down when pixels and
 * colours are reset and when they are kept.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/pc.h"
#include "tests/support/test_names.h"

namespace torvel {
namespace {

struct Machine : ::testing::Test {
  VirtualClock clock;
  Pc pc{clock, nullptr};
};

// The first five fields are passed to fillBox as they stand; the rest describe the result. The
// index is the low byte of the colour, so 262 paints 6 and -1 paints 255.
struct BoxCase {
  int32_t x1, y1, x2, y2;
  int16_t colour;
  int left, top, right, bottom;  // painted rectangle; left > right: nothing
  uint8_t index;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << "fillBox(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ", " << c.colour
      << ")";
}

class FillBox : public ::testing::TestWithParam<BoxCase> {};

// Looks at the whole screen, not just the box, so a stray pixel outside it fails as well.
// Mismatches are counted and checked once, which keeps a bad fill from printing up to 64000
// failures.
TEST_P(FillBox, PaintsExactlyTheClippedBox) {
  const BoxCase& c = GetParam();
  VirtualClock clock;
  Pc pc{clock, nullptr};
  setDisplayMode(pc, DisplayMode::Graphics320x200);
  fillBox(pc, c.x1, c.y1, c.x2, c.y2, c.colour);
  std::vector<uint8_t> rows(kScreenWidth * kScreenHeight);
  copyScreenRows(pc, rows.data());
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Both edges belong to the box. An expected rectangle with left 1 and right 0 contains no x,
      // so such a case demands an untouched screen.
      const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
      const uint8_t want = inside ? c.index : 0;
      if (rows[y * kScreenWidth + x] != want || pixelAt(pc, x, y) != want) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// Corners may come in either order and are sorted before clipping: y from 20100 to 150 paints rows
// 150 to 199. The kMin to kMax box is wider than an int32_t can hold, so a width computed in 32
// bits would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, FillBox,
                         ::testing::Values(BoxCase{318, 50, 320, 60, 75, 318, 50, 319, 60, 75},
                                           BoxCase{10, -1, 12, -5, 75, 1, 0, 0, 0, 0},
                                           BoxCase{10, -1, 12, 0, 75, 10, 0, 12, 0, 75},
                                           BoxCase{5, 20100, 5, 150, 22, 5, 150, 5, 199, 22},
                                           BoxCase{5, 150, 5, 20100, 22, 5, 150, 5, 199, 22},
                                           BoxCase{7, 7, 7, 7, 262, 7, 7, 7, 7, 6},
                                           BoxCase{40, 30, 20, 10, -1, 20, 10, 40, 30, 255},
                                           BoxCase{320, 0, 400, 199, 9, 1, 0, 0, 0, 0},
                                           BoxCase{kMin, kMin, kMax, kMax, 3, 0, 0, 319, 199, 3},
                                           BoxCase{kMax, 5, kMax, 5, 3, 1, 0, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<BoxCase>& caseInfo) {
                           const BoxCase& c = caseInfo.param;
                           return torvel::testnames::caseName(
                               caseInfo.index, std::to_string(c.x1) + " " + std::to_string(c.y1) +
                                                   " " + std::to_string(c.x2) + " " +
                                                   std::to_string(c.y2) + " colour " +
                                                   std::to_string(c.colour));
                         });

// No mode is set first, so the pixels are painted and read back while pc is still in its starting
// text mode.
TEST_F(Machine, RowCopyAndPixelReadsAgreeWithWhatWasPainted) {
  // Different factors for x and y make swapped axes show: (1, 0) gets 31 but (0, 1) gets 17. The
  // largest value, 319 * 31 + 199 * 17 = 13272, still fits in int16_t.
  auto colourOf = [](int x, int y) { return static_cast<int16_t>(x * 31 + y * 17); };
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) fillBox(pc, x, y, x, y, colourOf(x, y));
  }
  std::vector<uint8_t> rows(kScreenWidth * kScreenHeight);
  copyScreenRows(pc, rows.data());
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto want = static_cast<uint8_t>(colourOf(x, y) & 0xFF);
      wrong += rows[y * kScreenWidth + x] != want || pixelAt(pc, x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Machine, StartsInTextModeWithTheDefaultColours) {
  EXPECT_EQ(pc.mode, DisplayMode::Text80x25);
  const uint8_t black[3] = {0, 0, 0}, grey[3] = {42, 42, 42};
  EXPECT_EQ(0, std::memcmp(pc.colours.rgb[0], black, 3));
  EXPECT_EQ(0, std::memcmp(pc.colours.rgb[7], grey, 3));
}

TEST_F(Machine, ModeChangeClearsAndRestoresColoursButTheSameModeDoesNothing) {
  ColourTable defaults;
  loadDefaultColours(defaults, DisplayMode::Graphics320x200);
  setDisplayMode(pc, DisplayMode::Graphics320x200);
  fillBox(pc, 0, 0, 319, 199, 12);
  selectPaletteEntry(pc, 7);
  // Lands in the red component of entry 7, because a selection starts at red.
  writePaletteComponent(pc, 1);

  setDisplayMode(pc, DisplayMode::Graphics320x200);  // already active
  EXPECT_EQ(pixelAt(pc, 100, 100), 12);
  EXPECT_EQ(pc.colours.rgb[7][0], 1);

  // The detour through another mode is needed: asking for the active mode again would leave the
  // painted pixels and the changed entry in place.
  setDisplayMode(pc, DisplayMode::Graphics640x200);
  setDisplayMode(pc, DisplayMode::Graphics320x200);
  EXPECT_EQ(pixelAt(pc, 100, 100), 0);
  EXPECT_EQ(0, std::memcmp(pc.colours.rgb, defaults.rgb, sizeof defaults.rgb));
}

// Components keep their low six bits: 0xFF becomes 63, 0x40 becomes 0 and 0x3F stays 63. These
// three complete entry 255, so 5 and 6 go to red and green of entry 0.
TEST_F(Machine, ColourTableAdvancesAfterBlueAndKeepsSixBits) {
  selectPaletteEntry(pc, 255);
  for (uint8_t v : {0xFF, 0x40, 0x3F, 5, 6}) writePaletteComponent(pc, v);
  EXPECT_EQ(pc.colours.rgb[255][0], 63);
  EXPECT_EQ(pc.colours.rgb[255][1], 0);
  EXPECT_EQ(pc.colours.rgb[255][2], 63);
  EXPECT_EQ(pc.colours.rgb[0][0], 5);  // wrapped on to entry 0
  EXPECT_EQ(pc.colours.rgb[0][1], 6);

  // The position stood at blue of entry 0. Had the selection not reset it, 33 would have missed
  // the red of entry 9.
  selectPaletteEntry(pc, 9);  // a new selection starts again at red
  writePaletteComponent(pc, 33);
  EXPECT_EQ(pc.colours.rgb[9][0], 33);
  EXPECT_EQ(pc.colours.rgb[0][2], 0);
}

TEST_F(Machine, ClearScreenInGraphicsZeroesEveryPixel) {
  setDisplayMode(pc, DisplayMode::Graphics320x200);
  fillBox(pc, 0, 0, 319, 199, 200);
  // Only a change of this number is required, not a particular step.
  const uint32_t before = pc.screenGeneration;
  clearScreen(pc);
  EXPECT_NE(pc.screenGeneration, before);
  EXPECT_EQ(pixelAt(pc, 0, 0), 0);
  EXPECT_EQ(pixelAt(pc, 319, 199), 0);
}

}  // namespace
}  // namespace torvel
