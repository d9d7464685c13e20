// The wide caster's operations with AVX2: 8 lanes a group, rows in chunks of
// 32, gathers for the table look-ups.
#pragma once

#include <immintrin.h>

namespace torvel::lanes {
namespace {
constexpr int N = 8;
constexpr int kRowChunk = 32;
}  // namespace
}  // namespace torvel::lanes

#include "render/lanes_types.h"

namespace torvel::lanes {
namespace {

using M = I;  // lane masks as vectors

// a where m is all ones, b where it is 0: one blend.
inline F selectF(I m, F a, F b) {
  return reinterpret_cast<F>(_mm256_blendv_ps(
      reinterpret_cast<__m256>(b), reinterpret_cast<__m256>(a), reinterpret_cast<__m256>(m)));
}
inline I selectI(I m, I a, I b) {
  return reinterpret_cast<I>(_mm256_blendv_ps(
      reinterpret_cast<__m256>(b), reinterpret_cast<__m256>(a), reinterpret_cast<__m256>(m)));
}

inline bool anyLane(I m) {
  return _mm256_movemask_ps(reinterpret_cast<__m256>(m)) != 0;
}
inline uint64_t laneBits(I m) {
  return static_cast<uint32_t>(_mm256_movemask_ps(reinterpret_cast<__m256>(m)));
}
// Lane `lane` of v straight from the register (a value stored and loaded
// back would wait for the store); the first lane without a permute.
inline int32_t laneValue(I v, int lane) {
  if (lane == 0) return v[0];
  return reinterpret_cast<I>(
      _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(v), _mm256_set1_epi32(lane)))[0];
}

inline H lowHalf(F v) {
  return reinterpret_cast<H>(_mm256_castps256_ps128(reinterpret_cast<__m256>(v)));
}
inline H highHalf(F v) {
  return reinterpret_cast<H>(_mm256_extractf128_ps(reinterpret_cast<__m256>(v), 1));
}
inline F join(H low, H high) {
  return reinterpret_cast<F>(_mm256_insertf128_ps(
      _mm256_castps128_ps256(reinterpret_cast<__m128>(low)), reinterpret_cast<__m128>(high), 1));
}
inline DH widen(H v) {
  return reinterpret_cast<DH>(_mm256_cvtps_pd(reinterpret_cast<__m128>(v)));
}
inline H narrow(DH v) {
  return reinterpret_cast<H>(_mm256_cvtpd_ps(reinterpret_cast<__m256d>(v)));
}
// The halves of singles kept in memory, loaded as halves (no shuffle of a
// register).
inline H lowHalfAt(const F& v) {
  return reinterpret_cast<H>(_mm_load_ps(reinterpret_cast<const float*>(&v)));
}
inline H highHalfAt(const F& v) {
  return reinterpret_cast<H>(_mm_load_ps(reinterpret_cast<const float*>(&v) + 4));
}

// The processor's conversions round to nearest, ties to even.
inline I roundToInt(D v) {
  return reinterpret_cast<I>(_mm256_insertf128_si256(
      _mm256_castsi128_si256(_mm256_cvtpd_epi32(reinterpret_cast<__m256d>(v.lo))),
      _mm256_cvtpd_epi32(reinterpret_cast<__m256d>(v.hi)), 1));
}
inline I roundSingles(F v) {
  return reinterpret_cast<I>(_mm256_cvtps_epi32(reinterpret_cast<__m256>(v)));
}

// The low byte of each lane to the front of its half, then the halves' four
// bytes side by side.
inline void storeBytes(uint8_t* out, I v) {
  const __m256i low = _mm256_shuffle_epi8(
      reinterpret_cast<__m256i>(v),
      _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  _mm_storel_epi64(
      reinterpret_cast<__m128i*>(out),
      _mm_unpacklo_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1)));
}

inline I clampRows(I rows) {
  return reinterpret_cast<I>(
      _mm256_min_epi32(_mm256_max_epi32(reinterpret_cast<__m256i>(rows), _mm256_setzero_si256()),
                       _mm256_set1_epi32(casting::kRows)));
}

// Table look-ups by the processor's gathers.
inline F floorNumerators(const float* table, I sector) {
  return reinterpret_cast<F>(_mm256_mask_i32gather_ps(
      _mm256_setzero_ps(), table, reinterpret_cast<__m256i>(sector), _mm256_set1_ps(-1.0f), 4));
}
// Neighbouring columns' rays lie close together: where every lane's lies
// within 16 slots of the first lane's, from a window of the table (a permute
// of each half of it, and a blend; a gather is slow).
inline F tangents(const float* tanTable, I ray) {
  const __m256i rays = reinterpret_cast<__m256i>(ray);
  const int base = ray[0];
  const __m256i index = _mm256_sub_epi32(rays, _mm256_set1_epi32(base));
  if (base <= casting::kFullTurn + 1 - 16 &&
      _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(index, _mm256_set1_epi32(~15)),
                                              _mm256_setzero_si256())) == -1) {
    const __m256 low = _mm256_permutevar8x32_ps(_mm256_loadu_ps(tanTable + base), index);
    const __m256 high = _mm256_permutevar8x32_ps(_mm256_loadu_ps(tanTable + base + 8), index);
    const __m256i upper = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7));
    return reinterpret_cast<F>(_mm256_blendv_ps(low, high, _mm256_castsi256_ps(upper)));
  }
  return reinterpret_cast<F>(_mm256_mask_i32gather_ps(
      _mm256_setzero_ps(), tanTable, reinterpret_cast<__m256i>(ray), _mm256_set1_ps(-1.0f), 4));
}
// Four bytes from each wall's neighbour field: the field (the low half, the
// machine being little-endian) and the record's padding.
inline I neighbours(const WorldModel& world, I sector, I hitWall, I mask) {
  static_assert(sizeof(Wall) == 20 && offsetof(Wall, neighbour) == 16);
  const I offset = (sector * kWallSlots + hitWall) * static_cast<int32_t>(sizeof(Wall));
  const int* base = reinterpret_cast<const int*>(reinterpret_cast<const char*>(&world.walls[0][0]) +
                                                 offsetof(Wall, neighbour));
  const I raw = reinterpret_cast<I>(
      _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, reinterpret_cast<__m256i>(offset),
                                  reinterpret_cast<__m256i>(mask), 1));
  return (raw << 16) >> 16;
}

// AVX2 compares bytes as signed only, so each row number is held less 128
// (its top bit flipped), the boxes' and walls' starts as kept for painting
// too: rows and starts keep their order.
constexpr uint8_t kRowBias = 0x80;

// One compare and one blend a chunk: the rows above the start keep what
// they hold.
template <int first = 0>
inline void paintFrom(Column& column, const Column& rows, uint8_t start, uint8_t colour) {
  const __m256i from = _mm256_set1_epi8(static_cast<char>(start));
  const __m256i with = _mm256_set1_epi8(static_cast<char>(colour));
  TORVEL_UNROLL
  for (int c = first; c < kChunks; ++c) {
    const __m256i above = _mm256_cmpgt_epi8(from, reinterpret_cast<__m256i>(rows.chunk[c]));
    column.chunk[c] = reinterpret_cast<B>(
        _mm256_blendv_epi8(with, reinterpret_cast<__m256i>(column.chunk[c]), above));
  }
}
inline void wallOverCeiling(Column& column, const Column& rows, uint8_t start, uint8_t colour) {
  const __m256i from = _mm256_set1_epi8(static_cast<char>(start));
  const __m256i wall = _mm256_set1_epi8(static_cast<char>(colour));
  const __m256i ceiling = _mm256_set1_epi8(static_cast<char>(casting::kCeilingColour));
  TORVEL_UNROLL
  for (int c = 0; c < kChunks; ++c) {
    const __m256i above = _mm256_cmpgt_epi8(from, reinterpret_cast<__m256i>(rows.chunk[c]));
    column.chunk[c] = reinterpret_cast<B>(_mm256_blendv_epi8(wall, ceiling, above));
  }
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
using portable::firstLaneIn;
using portable::lanesOf;
using portable::leastLane;
using portable::maskOf;
using portable::maxF;
using portable::mergeF;
using portable::mergeI;
using portable::minF;
using portable::noLanesMask;
using portable::runOn;

}  // namespace
}  // namespace torvel::lanes
