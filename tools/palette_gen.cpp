#include "tools/palette_gen.h"

#include <algorithm>
#include <cmath>

namespace torvel::palette {
namespace {

struct Rgb {
  double r, g, b;  // 0 to 1
};

Rgb fromHsv(double hue, double saturation, double value) {
  double h = std::fmod(hue, 1.0) * 6.0;
  int sector = static_cast<int>(h) % 6;
  double f = h - std::floor(h);
  double p = value * (1.0 - saturation);
  double q = value * (1.0 - saturation * f);
  double t = value * (1.0 - saturation * (1.0 - f));
  switch (sector) {
    case 0:
      return {value, t, p};
    case 1:
      return {q, value, p};
    case 2:
      return {p, value, t};
    case 3:
      return {p, q, value};
    case 4:
      return {t, p, value};
    default:
      return {value, p, q};
  }
}

uint8_t component(double v) {
  double scaled = std::nearbyint(std::clamp(v, 0.0, 1.0) * 63.0);
  return static_cast<uint8_t>(scaled);
}

void set(Palette& p, int entry, Rgb c) {
  p[3 * entry] = component(c.r);
  p[3 * entry + 1] = component(c.g);
  p[3 * entry + 2] = component(c.b);
}

void set6(Palette& p, int entry, uint8_t r, uint8_t g, uint8_t b) {
  p[3 * entry] = r;
  p[3 * entry + 1] = g;
  p[3 * entry + 2] = b;
}

// Brightness along a band: dark at entry 0, light at 15, with the riser
// (entry 4) clearly darker than the floor (entry 6).
double bandValue(int entry) {
  const double at[] = {0.12, 0.40, 0.62, 1.0};  // entries 0, 4, 6, 15
  if (entry <= 4) return at[0] + (at[1] - at[0]) * entry / 4.0;
  if (entry <= 6) return at[1] + (at[2] - at[1]) * (entry - 4) / 2.0;
  return at[2] + (at[3] - at[2]) * (entry - 6) / 9.0;
}

}  // namespace

Palette makeGradientPalette() {
  Palette p{};
  // Sixteen hues evenly round the colour wheel, dealt to the bands in an
  // order that keeps bands up to two apart in number far apart in colour;
  // odd bands are paler.
  const int hueOfBand[16] = {6, 3, 9, 7, 0, 11, 14, 1, 5, 13, 2, 10, 4, 8, 15, 12};
  for (int band = 0; band < kEntries / kBandSize; ++band) {
    double hue = std::fmod(0.03 + hueOfBand[band] / 16.0, 1.0);
    double saturation = band % 2 == 0 ? 0.65 : 0.5;
    for (int e = 0; e < kBandSize; ++e)
      set(p, band * kBandSize + e, fromHsv(hue, saturation, bandValue(e)));
  }
  // Title screen: light text on a very dark blue.
  set6(p, kTitleBackground, 0, 0, 12);
  set6(p, kTitleText, 58, 58, 52);
  // Wall shades, by steepness: warm light stone, mid stone, cool grey, dark.
  set6(p, kFirstWallShade + 0, 52, 46, 38);
  set6(p, kFirstWallShade + 1, 38, 34, 30);
  set6(p, kFirstWallShade + 2, 26, 30, 38);
  set6(p, kFirstWallShade + 3, 16, 15, 14);
  // Ceiling: a dark night blue.
  set6(p, kCeiling, 6, 9, 20);
  return p;
}

}  // namespace torvel::palette
