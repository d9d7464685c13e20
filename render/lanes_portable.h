// The wide caster's operations that are built from the basic ones (select,
// anyLane, laneBits, the halves of singles and doubles, ...), for the
// operations headers to take where their instruction set has nothing
// better. Included by an operations header after it has named its basic
// operations and its mask type M: the functions here call whichever
// operations the including header chose.
#pragma once

#include "render/lanes_types.h"

namespace torvel::lanes {
namespace {
namespace portable {

// The greater and the lesser of wall and lane bounds; a NaN lane bound gives
// NaN, which no comparison passes.
inline F maxF(F wall, F lane) {
  return selectF(wall > lane, wall, lane);
}
inline F minF(F wall, F lane) {
  return selectF(wall < lane, wall, lane);
}
inline I minI(I a, I b) {
  return selectI(a < b, a, b);
}

// True when some lane of v is not `value`.
inline bool anyLaneOtherThan(I v, int32_t value) {
  return anyLane(v != value);
}

// Lane masks as vectors of all ones and zeros (where the instruction set
// has no mask registers): M is I.
inline I maskOf(I m) {
  return m;
}
inline I lanesOf(I m) {
  return m;
}
inline I andGE(I m, F a, F b) {
  return m & (a >= b);
}
inline I andLE(I m, F a, F b) {
  return m & (a <= b);
}
inline I andGT(I m, F a, F b) {
  return m & (a > b);
}
inline I andLT(I m, F a, F b) {
  return m & (a < b);
}
inline I allLanesMask() {
  return splat<I>(-1);
}
inline I noLanesMask() {
  return splat<I>(0);
}
inline F mergeF(I m, F a, F b) {
  return selectF(m, a, b);
}
inline I mergeI(I m, I a, I b) {
  return selectI(m, a, b);
}
inline bool anyIn(I m) {
  return anyLane(m);
}
inline bool allIn(I m) {
  return laneBits(m) == (uint64_t{1} << N) - 1;
}
inline bool firstLaneIn(I m) {
  return (laneBits(m) & 1) != 0;
}

// The halves of a vector of singles kept in memory.
inline H lowHalfAt(const F& v) {
  return lowHalf(v);
}
inline H highHalfAt(const F& v) {
  return highHalf(v);
}

// Each lane's value where `mask` holds, elsewhere that of the nearest lane
// below it where `mask` holds, and `carried` below them all.
inline I runOn(I values, I mask, int32_t carried) {
  const I none = splat<I>(-1);  // the values are 0 to 255
  I out = selectI(mask, values, none);
  if constexpr (N > 1) out = selectI(out == none, shiftLanesUp<1>(out, none), out);
  if constexpr (N > 2) out = selectI(out == none, shiftLanesUp<2>(out, none), out);
  if constexpr (N > 4) out = selectI(out == none, shiftLanesUp<4>(out, none), out);
  if constexpr (N > 8) out = selectI(out == none, shiftLanesUp<8>(out, none), out);
  return selectI(out == none, splat<I>(carried), out);
}

// The least lane of v among those in mask (INT32_MAX where none is).
inline int32_t leastLane(I v, I mask) {
  const I most = splat<I>(INT32_MAX);
  I least = selectI(mask, v, most);
  // The least of each lane and those below it, by shifts: lane N - 1 ends
  // with the least of all.
  if constexpr (N > 1) least = minI(least, shiftLanesUp<1>(least, most));
  if constexpr (N > 2) least = minI(least, shiftLanesUp<2>(least, most));
  if constexpr (N > 4) least = minI(least, shiftLanesUp<4>(least, most));
  if constexpr (N > 8) least = minI(least, shiftLanesUp<8>(least, most));
  return least[N - 1];
}

// Table look-ups, lane by lane: the numerators of the lanes' sectors' floors
// (a table of 32), and the slopes of the lanes' ray angles (1 to 1279).
inline F floorNumerators(const float* table, I sector) {
  F out = {};
  for (int i = 0; i < N; ++i) out[i] = table[sector[i]];
  return out;
}
inline F tangents(const float* tanTable, I ray) {
  F out = {};
  for (int i = 0; i < N; ++i) out[i] = tanTable[ray[i]];
  return out;
}

// The neighbour beyond the lanes' walls (`mask` the lanes whose wall number
// is a slot of the tables), 0 for the other lanes. Without branches: the
// lanes outside the mask read their sector's wall 0.
inline I neighbours(const WorldModel& world, I sector, I hitWall, I mask) {
  const I slot = sector * kWallSlots + selectI(mask, hitWall, splat<I>(0));
  int32_t slots[N];
  std::memcpy(slots, &slot, sizeof slots);
  const Wall* walls = &world.walls[0][0];
  I out;
  for (int i = 0; i < N; ++i) out[i] = walls[slots[i]].neighbour;
  return out & mask;
}

// Rows clamped to 0 to 200.
inline I clampRows(I rows) {
  rows = selectI(rows < 0, splat<I>(0), rows);
  return selectI(rows > casting::kRows, splat<I>(casting::kRows), rows);
}

// Paints rows start to 199 (none when start is 200) of a column held in
// registers; `rows` holds each row's number. Chunks before `first` end
// above `start` and are left as they are.
template <int first = 0>
inline void paintFrom(Column& column, const Column& rows, uint8_t start, uint8_t colour) {
  const B from = splat<B>(start);
  const SB with = reinterpret_cast<SB>(splat<B>(colour));
  TORVEL_UNROLL
  for (int c = first; c < kChunks; ++c) {
    const SB below = rows.chunk[c] >= from;
    column.chunk[c] =
        reinterpret_cast<B>((with & below) | (reinterpret_cast<SB>(column.chunk[c]) & ~below));
  }
}

// The ceiling down to row start - 1, the wall's colour from there on.
inline void wallOverCeiling(Column& column, const Column& rows, uint8_t start, uint8_t colour) {
  TORVEL_UNROLL
  for (int c = 0; c < kChunks; ++c) column.chunk[c] = splat<B>(casting::kCeilingColour);
  portable::paintFrom(column, rows, start, colour);
}

}  // namespace portable
}  // namespace
}  // namespace torvel::lanes
