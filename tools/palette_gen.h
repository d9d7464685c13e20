// The palette of the caster's colour scheme (grad.pal): 256 entries of red,
// green and blue, 6 bits each.
//
//   band b = entries 16b to 16b + 15: sector b (and b + 16) shades, dark to
//            light in one hue per band; entry 6 is the floor, entry 4 the riser
//   0, 7   title screen background and text
//   23-26  the four wall shades (in band 1)
//   75     the ceiling (in band 4)
#pragma once

#include <array>
#include <cstdint>

namespace torvel::palette {

constexpr int kEntries = 256;
constexpr int kBandSize = 16;
constexpr int kFloorEntry = 6;
constexpr int kRiserEntry = 4;
constexpr int kTitleBackground = 0;
constexpr int kTitleText = 7;
constexpr int kFirstWallShade = 23;
constexpr int kWallShades = 4;
constexpr int kCeiling = 75;

using Palette = std::array<uint8_t, kEntries * 3>;  // red, green, blue of entry i at 3i

Palette makeGradientPalette();

}  // namespace torvel::palette
