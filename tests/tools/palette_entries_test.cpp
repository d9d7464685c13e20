// The palette of the caster's colour scheme: its size, its reserved entries
// and bands that tell sectors apart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/palette_gen.h"

namespace torvel {
namespace {

using palette::Palette;

struct Colour {
  double r, g, b;
};

Colour entry(const Palette& p, int i) {
  return {double(p[3 * i]), double(p[3 * i + 1]), double(p[3 * i + 2])};
}
double distance(Colour a, Colour b) {
  return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}
double brightness(Colour c) {
  return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

TEST(Palette, RvxPaletteWrites768BytesOfSixBitComponents) {
  std::string out =
      (std::filesystem::temp_directory_path() / ("rvx_grad_" + std::to_string(::getpid()) + ".pal"))
          .string();
  std::string o = "-o";
  char* argv[] = {o.data(), out.data()};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(rvx::cmdPalette(2, argv), 0);
  ::testing::internal::GetCapturedStdout();
  std::vector<uint8_t> bytes = cli::readInput(out, fileio::kAnyPalette);
  Palette expected = palette::makeGradientPalette();
  ASSERT_EQ(bytes.size(), 768u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin()));
  for (uint8_t b : bytes) EXPECT_LE(b, 63);
  std::filesystem::remove(out);
}

TEST(Palette, ReservedEntriesKeepTheirRoles) {
  Palette p = palette::makeGradientPalette();
  // Title text in 7 on 0: far apart in brightness.
  EXPECT_GT(brightness(entry(p, 7)) - brightness(entry(p, 0)), 40.0);
  // Four wall shades, each clearly unlike the others, the ceiling and the
  // floors and risers that meet them on screen.
  for (int a = 23; a <= 26; ++a) {
    for (int b = a + 1; b <= 26; ++b) EXPECT_GT(distance(entry(p, a), entry(p, b)), 8.0) << a << b;
    EXPECT_GT(distance(entry(p, a), entry(p, 75)), 12.0) << a;
  }
  for (int band = 0; band < 16; ++band) {
    for (int e : {4, 6}) {
      int i = band * 16 + e;
      EXPECT_GT(distance(entry(p, i), entry(p, 75)), 8.0) << i;
      for (int wall = 23; wall <= 26; ++wall)
        EXPECT_GT(distance(entry(p, i), entry(p, wall)), 6.0) << i << " " << wall;
    }
  }
}

// Every band's floor differs from its riser and from the floors of the bands
// next to it in number.
TEST(Palette, BandsTellNeighbouringSectorsApart) {
  Palette p = palette::makeGradientPalette();
  for (int band = 0; band < 16; ++band) {
    Colour floor = entry(p, band * 16 + 6);
    EXPECT_GT(distance(floor, entry(p, band * 16 + 4)), 6.0) << band;
    for (int other : {band + 1, band + 2}) {
      if (other > 15) continue;
      EXPECT_GT(distance(floor, entry(p, other * 16 + 6)), 12.0) << band << " " << other;
      EXPECT_GT(distance(floor, entry(p, other * 16 + 4)), 8.0) << band << " " << other;
    }
  }
}

}  // namespace
}  // namespace torvel
