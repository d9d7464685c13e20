// The numbers and small formulas of the column caster, shared by the
// reference (caster.cpp) and the wide caster (caster_lanes.inc), so that both
// draw from one definition. Constants only, and functions with internal
// linkage: this header is compiled into files built for different
// instruction sets, and no function of it may be shared between them.
#pragma once

#include <cstdint>

#include "world/tables.h"
#include "world/world_model.h"

namespace torvel::casting {

// Screen columns relative to the centre, and the screen's size.
constexpr int kColumnFirst = -160;
constexpr int kColumnLast = 159;
constexpr int kColumns = 320;
constexpr int kRows = 200;
constexpr int kFullTurn = kAngleSteps;
// The headings on the axes (a quarter turn apart), where the slope table is
// degenerate: no ray is cast along them.
constexpr int kQuarterTurn = kFullTurn / 4;
// The distance a ray that meets no wall is taken to end at.
constexpr float kFarDistance = 2000.0f;
// The clip row a column starts from (rows below row 100), far below the screen.
constexpr int32_t kClipStart = 20000;
constexpr int32_t kHorizonRow = 100;
constexpr int16_t kEyeAboveFloor = 1023;
constexpr uint8_t kCeilingColour = 75;
// Each sector has 16 palette entries: its floor's and its risers' among them.
constexpr int kSectorColours = 16;
constexpr int kFloorEntry = 6;
constexpr int kRiserEntry = 4;
// Openings one column may pass. A ray that finds no wall beyond an opening
// reads back the same wall number in the next sector, and two openings naming
// each other would then bounce it to and fro for ever; after this many the
// next opening ends the column as a solid wall would.
constexpr int kMaxOpeningsPerColumn = 64;

namespace {

// 16-bit wrap of a height sum, as the heights are kept.
constexpr int16_t wrap16(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// The numerator whose quotient by a distance gives the rows below row 100 at
// which a floor of height `floor` lies, for an eye at `eye`.
constexpr int16_t floorNumerator(int32_t floor, int32_t eye) {
  return wrap16(kEyeAboveFloor - floor + eye);
}

// The numerator of the ceiling's row (rows above row 100).
constexpr int16_t ceilingNumerator(int32_t ceiling, int32_t eye) {
  return wrap16(kEyeAboveFloor - eye + ceiling);
}

// The palette index of a sector's floor and of its risers: the low 8 bits
// (of a sector number, or of a vector of them).
template <class Sector>
constexpr Sector floorColour(Sector sector) {
  return (sector * kSectorColours + kFloorEntry) & 0xFF;
}
template <class Sector>
constexpr Sector riserColour(Sector sector) {
  return (sector * kSectorColours + kRiserEntry) & 0xFF;
}

// Whether a sector number names a slot of the tables.
constexpr bool isSectorSlot(int sector) {
  return sector >= 0 && sector < kSectorSlots;
}

// Round half to even, saturated to the 32-bit range; NaN gives 0. (Adding
// and subtracting 1.5 * 2^52 rounds to nearest, ties to even, exactly for
// the magnitudes left after the saturation.)
inline int32_t roundToInt32(double v) {
  constexpr double kRoundMagic = 6755399441055744.0;  // 1.5 * 2^52
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>((v + kRoundMagic) - kRoundMagic);
}

// The palette index (23 to 26) of a solid wall whose line has `slope`: four
// shades by steepness, 23 + ((|k| div 8) mod 4) with k = round(10 slope).
inline int16_t shadeOfSlope(float slope) {
  const int32_t k = roundToInt32(10.0 * static_cast<double>(slope));
  const uint32_t magnitude = k < 0 ? 0u - static_cast<uint32_t>(k) : static_cast<uint32_t>(k);
  return static_cast<int16_t>(23 + static_cast<int>((magnitude / 8u) % 4u));
}

}  // namespace
}  // namespace torvel::casting
