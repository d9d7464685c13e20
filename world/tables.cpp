// Builds the angle tables once at start-up; nothing calls a trigonometric
// function afterwards.
#include "world/tables.h"

#include <cmath>

namespace torvel {

void buildTables(AngleTables& tables) {
  const double pi = static_cast<double>(kPi);
  for (int i = 0; i <= kAngleSteps; ++i) {
    const double a = static_cast<double>(i) * pi / 640.0;
    tables.sinTable[i] = static_cast<float>(std::sin(a));
    tables.cosTable[i] = static_cast<float>(std::cos(a));
    tables.tanTable[i] = static_cast<float>(std::tan(a));
  }
  // The screen is a flat plane 160 pixel widths in front of the eye: column i
  // (relative to the centre) sees the ray atan(i / 160) away from the heading.
  for (int i = -160; i < 160; ++i) {
    const double offset = std::atan(static_cast<double>(i) / 160.0) * 640.0 / pi;
    tables.columnOffsetTable[i + 160] = static_cast<float>(offset);
  }
}

}  // namespace torvel
