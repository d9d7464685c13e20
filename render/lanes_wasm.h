// The wide caster's operations with WebAssembly's 128-bit vectors (simd128),
// which the page's module is built for: 4 lanes a group, rows in chunks of 16.
//
// Every operation gives the bits of the portable one it stands for:
// - conversions of doubles to integers round to nearest, ties to even
//   (f64x2.nearest), then truncate with saturation, so that NaN gives 0 and
//   the ends of the 32-bit range are kept, as the reference's roundToInt32;
// - singles, which are rounded only where |v| < 2^22, go by the sum with
//   1.5 * 2^23, whose bits less that number's are the rounded integer (the
//   saturating conversion costs V8 several instructions);
// - singles widen exactly (f64x2.promote_low_f32x4) and doubles narrow
//   rounded to nearest (f32x4.demote_f64x2_zero), as the casts in renderFrame;
// - the max and min of singles are the "pseudo" ones (f32x4.pmax and pmin),
//   a comparison and a choice, with the processor's rule of SSE2: the lane
//   bound unless the wall's is strictly beyond it, so that a NaN lane bound
//   stays NaN and of +0 and -0 the lane's is kept;
// - a select is a bitwise select, a lane mask being all ones or 0.
#pragma once

#include <wasm_simd128.h>

namespace torvel::lanes {
namespace {
constexpr int N = 4;
constexpr int kRowChunk = 16;
}  // namespace
}  // namespace torvel::lanes

#include "render/lanes_types.h"

namespace torvel::lanes {
namespace {

using basic::laneValue;
using M = I;  // lane masks as vectors
constexpr uint8_t kRowBias = 0;

template <class V>
inline v128_t raw(V v) {
  static_assert(sizeof(V) == sizeof(v128_t));
  return reinterpret_cast<v128_t>(v);
}
template <class V>
inline V as(v128_t v) {
  static_assert(sizeof(V) == sizeof(v128_t));
  return reinterpret_cast<V>(v);
}

// a where m is all ones, b where it is 0.
inline F selectF(I m, F a, F b) {
  return as<F>(wasm_v128_bitselect(raw(a), raw(b), raw(m)));
}
inline I selectI(I m, I a, I b) {
  return as<I>(wasm_v128_bitselect(raw(a), raw(b), raw(m)));
}

inline bool anyLane(I m) {
  return wasm_v128_any_true(raw(m));
}
inline uint64_t laneBits(I m) {
  return wasm_i32x4_bitmask(raw(m));
}

// A half is the low two lanes of a register.
inline H lowHalf(F v) {
  return v;
}
inline H highHalf(F v) {
  return as<H>(wasm_i32x4_shuffle(raw(v), raw(v), 2, 3, 2, 3));
}
inline F join(H low, H high) {
  return as<F>(wasm_i64x2_shuffle(raw(low), raw(high), 0, 2));
}
inline DH widen(H v) {
  return as<DH>(wasm_f64x2_promote_low_f32x4(raw(v)));
}
inline H narrow(DH v) {
  return as<H>(wasm_f32x4_demote_f64x2_zero(raw(v)));
}

// Rounded half to even, then to 32-bit integers with saturation (NaN 0).
inline I roundToInt(D v) {
  const v128_t lo = wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_nearest(raw(v.lo)));
  const v128_t hi = wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_nearest(raw(v.hi)));
  return as<I>(wasm_i64x2_shuffle(lo, hi, 0, 2));
}
// Singles where |v| < 2^22: v + 1.5 * 2^23 then lies in [2^23, 2^24), where
// the sum is rounded half to even to a whole number and its low bits count
// it up from 1.5 * 2^23 (other lanes give some value).
inline I roundSingles(F v) {
  const v128_t magic = wasm_f32x4_const_splat(0x1.8p23f);
  return as<I>(wasm_i32x4_sub(wasm_f32x4_add(raw(v), magic), magic));
}

// The lanes' low bytes (each lane holds 0 to 255).
inline void storeBytes(uint8_t* out, I v) {
  const v128_t words = wasm_i16x8_narrow_i32x4(raw(v), raw(v));
  const v128_t bytes = wasm_u8x16_narrow_i16x8(words, words);
  wasm_v128_store32_lane(out, bytes, 0);
}

// The lane bound unless the wall's lies strictly beyond it: pmax(a, b) is
// b where a < b, else a; pmin(a, b) is b where b < a, else a.
inline F maxF(F wall, F lane) {
  return as<F>(wasm_f32x4_pmax(raw(lane), raw(wall)));
}
inline F minF(F wall, F lane) {
  return as<F>(wasm_f32x4_pmin(raw(lane), raw(wall)));
}

// Table look-ups (the slopes of the rays, the floors' numerators): each
// lane's single loaded straight into its lane (element by element through a
// vector in memory costs V8 several times as much).
inline F lookUp(const float* table, I index) {
  v128_t out = wasm_v128_load32_zero(table + wasm_i32x4_extract_lane(raw(index), 0));
  out = wasm_v128_load32_lane(table + wasm_i32x4_extract_lane(raw(index), 1), out, 1);
  out = wasm_v128_load32_lane(table + wasm_i32x4_extract_lane(raw(index), 2), out, 2);
  out = wasm_v128_load32_lane(table + wasm_i32x4_extract_lane(raw(index), 3), out, 3);
  return as<F>(out);
}
inline F tangents(const float* tanTable, I ray) {
  return lookUp(tanTable, ray);
}
inline F floorNumerators(const float* table, I sector) {
  return lookUp(table, sector);
}

// The neighbour beyond the lanes' walls (`mask` the lanes whose wall number
// is a slot of the tables), 0 for the other lanes, which read their sector's
// wall 0: as the portable one, each lane's record read by its own index.
inline I neighbours(const WorldModel& world, I sector, I hitWall, I mask) {
  const v128_t slot = raw(sector * kWallSlots + selectI(mask, hitWall, splat<I>(0)));
  const Wall* walls = &world.walls[0][0];
  const I out = as<I>(wasm_i32x4_make(walls[wasm_i32x4_extract_lane(slot, 0)].neighbour,
                                      walls[wasm_i32x4_extract_lane(slot, 1)].neighbour,
                                      walls[wasm_i32x4_extract_lane(slot, 2)].neighbour,
                                      walls[wasm_i32x4_extract_lane(slot, 3)].neighbour));
  return out & mask;
}

}  // namespace
}  // namespace torvel::lanes

#include "render/lanes_portable.h"

namespace torvel::lanes {
namespace {

using portable::allIn;
using portable::allLanesMask;
using portable::andGE;
using portable::andGT;
using portable::andLE;
using portable::andLT;
using portable::anyIn;
using portable::anyLaneOtherThan;
using portable::clampRows;
using portable::firstLaneIn;
using portable::highHalfAt;
using portable::lanesOf;
using portable::leastLane;
using portable::lowHalfAt;
using portable::maskOf;
using portable::mergeF;
using portable::mergeI;
using portable::noLanesMask;
using portable::paintFrom;
using portable::runOn;
using portable::wallOverCeiling;

}  // namespace
}  // namespace torvel::lanes
