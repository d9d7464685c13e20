/*
 * Checks the scaling of mouse motion and the reading of the window settings. Scaled motion is
 * followed on into the counters that the program reads through Pc. Settings are handed to
 * parseSettings as strings, so the tests leave the real environment alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/sdl/settings.h"
#include "platform/view/mouse.h"

namespace torvel::sdl {
namespace {

using view::MickeyScaler;

TEST(MickeyScaler, CarriesFractionsBothWays) {
  MickeyScaler s;
  int32_t x = 0, y = 0, sumX = 0, sumY = 0;
  for (int i = 0; i < 4; ++i) {
    s.scale(1, -1, 0.25, x, y);
    sumX += x;
    sumY += y;
    EXPECT_EQ(x, i == 3 ? 1 : 0);
  }
  EXPECT_EQ(sumX, 1);
  EXPECT_EQ(sumY, -1);
  // Back and forth by the same amount comes back to where it started.
  s.scale(3, 0, 0.5, x, y);
  EXPECT_EQ(x, 1);
  s.scale(-3, 0, 0.5, x, y);
  EXPECT_EQ(x, -1);
  s.scale(1, 0, 0.5, x, y);
  EXPECT_EQ(x, 0);
  s.reset();
  s.scale(7, 5, 1.0, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 5);
}

TEST(MickeyScaler, LargeMotionWrapsInTheSixteenBitCounters) {
  VirtualClock clock;
  Pc pc(clock, nullptr);
  MickeyScaler s;
  int32_t x = 0, y = 0;
  s.scale(20000, -20000, 2.0, x, y);
  EXPECT_EQ(x, 40000);
  addMouseMotion(pc, x, y);
  MouseMotion m = readMouseMotion(pc);
  // 40000 is above 32767, the most a signed 16-bit counter holds, so it reads as -25536.
  EXPECT_EQ(m.horizontal, 40000 - 65536);
  EXPECT_EQ(m.vertical, -40000 + 65536);
}

TEST(Settings, FromTheEnvironmentVariables) {
  std::string warnings;
  // A null pointer stands for a variable that is not set, and gives the default without a warning.
  WindowSettings s = parseSettings(nullptr, nullptr, &warnings);
  EXPECT_FALSE(s.squarePixels);
  EXPECT_EQ(s.mouseSensitivity, kDefaultMouseSensitivity);
  s = parseSettings("1", "0.5", &warnings);
  EXPECT_TRUE(s.squarePixels);
  EXPECT_EQ(s.mouseSensitivity, 0.5);
  EXPECT_TRUE(warnings.empty());
  for (const char* bad : {"0", "-1", "fast", "1e9", "nan", "2x"}) {
    // Cleared each time, so that a warning from an earlier value cannot satisfy the check.
    warnings.clear();
    EXPECT_EQ(parseSettings("0", bad, &warnings).mouseSensitivity, kDefaultMouseSensitivity) << bad;
    EXPECT_NE(warnings.find("TORVEL_MOUSE_SENSITIVITY"), std::string::npos) << bad;
  }
  warnings.clear();
  EXPECT_FALSE(parseSettings("maybe", nullptr, &warnings).squarePixels);
  EXPECT_NE(warnings.find("TORVEL_SQUARE_PIXELS"), std::string::npos);
}

}  // namespace
}  // namespace torvel::sdl
