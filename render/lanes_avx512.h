// The wide caster's operations with AVX-512 (F, BW, DQ, VL, CD): 16 lanes a
// group, rows in chunks of 64, lane masks in mask registers. Where an
// intrinsic's plain form starts from an undefined vector (which the compiler
// warns about), its all-lanes masked form is used.
#pragma once

#include <immintrin.h>

namespace torvel::lanes {
namespace {
constexpr int N = 16;
constexpr int kRowChunk = 64;
}  // namespace
}  // namespace torvel::lanes

#include "render/lanes_types.h"

namespace torvel::lanes {
namespace {

using basic::laneValue;
using basic::selectF;
using basic::selectI;
using M = __mmask16;  // bit i for lane i
constexpr uint8_t kRowBias = 0;

inline bool anyLane(I m) {
  const __m512i bits = reinterpret_cast<__m512i>(m);
  return _mm512_test_epi32_mask(bits, bits) != 0;
}
inline uint64_t laneBits(I m) {
  return _mm512_movepi32_mask(reinterpret_cast<__m512i>(m));
}
// True when some lane of v is not `value` (one compare into a mask).
inline bool anyLaneOtherThan(I v, int32_t value) {
  return _mm512_cmpneq_epi32_mask(reinterpret_cast<__m512i>(v), _mm512_set1_epi32(value)) != 0;
}

// Halves of a register of 16 lanes, and two halves joined (by shuffles: the
// cast and extract intrinsics start from undefined vectors).
inline H lowHalf(F v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
}
inline H highHalf(F v) {
  return __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
}
inline F join(H low, H high) {
  // The high half inserted into the low one cast up (the shuffle of two
  // halves would also move each half into a register of its own).
  return reinterpret_cast<F>(_mm512_castpd_ps(_mm512_maskz_insertf64x4(
      0xFF, _mm512_castpd256_pd512(_mm256_castps_pd(reinterpret_cast<__m256>(low))),
      _mm256_castps_pd(reinterpret_cast<__m256>(high)), 1)));
}
// Singles to doubles and back in one instruction each.
inline DH widen(H v) {
  return reinterpret_cast<DH>(_mm512_mask_cvtps_pd(_mm512_setzero_pd(), static_cast<__mmask8>(0xFF),
                                                   reinterpret_cast<__m256>(v)));
}
inline H narrow(DH v) {
  return reinterpret_cast<H>(_mm512_mask_cvtpd_ps(_mm256_setzero_ps(), static_cast<__mmask8>(0xFF),
                                                  reinterpret_cast<__m512d>(v)));
}
// The halves of singles kept in memory, loaded as halves.
inline H lowHalfAt(const F& v) {
  return reinterpret_cast<H>(_mm256_load_ps(reinterpret_cast<const float*>(&v)));
}
inline H highHalfAt(const F& v) {
  return reinterpret_cast<H>(_mm256_load_ps(reinterpret_cast<const float*>(&v) + 8));
}

// The processor's conversions round to nearest, ties to even.
inline I roundToInt(D v) {
  const __mmask8 all = 0xFF;
  return reinterpret_cast<I>(_mm512_maskz_inserti64x4(
      all, _mm512_castsi256_si512(_mm512_maskz_cvtpd_epi32(all, reinterpret_cast<__m512d>(v.lo))),
      _mm512_maskz_cvtpd_epi32(all, reinterpret_cast<__m512d>(v.hi)), 1));
}
inline I roundSingles(F v) {
  return reinterpret_cast<I>(_mm512_maskz_cvtps_epi32(0xFFFF, reinterpret_cast<__m512>(v)));
}

inline void storeBytes(uint8_t* out, I v) {
  _mm512_mask_cvtepi32_storeu_epi8(out, 0xFFFF, reinterpret_cast<__m512i>(v));
}

inline I clampRows(I rows) {
  const __mmask16 all = 0xFFFF;
  return reinterpret_cast<I>(_mm512_maskz_min_epi32(
      all, _mm512_maskz_max_epi32(all, reinterpret_cast<__m512i>(rows), _mm512_setzero_si512()),
      _mm512_set1_epi32(casting::kRows)));
}

// Lane masks in mask registers.
inline M maskOf(I m) {
  return _mm512_movepi32_mask(reinterpret_cast<__m512i>(m));
}
inline I lanesOf(M m) {
  return reinterpret_cast<I>(_mm512_movm_epi32(m));
}
inline M andGE(M m, F a, F b) {
  return _mm512_mask_cmp_ps_mask(m, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b),
                                 _CMP_GE_OQ);
}
inline M andLE(M m, F a, F b) {
  return _mm512_mask_cmp_ps_mask(m, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b),
                                 _CMP_LE_OQ);
}
inline M andGT(M m, F a, F b) {
  return _mm512_mask_cmp_ps_mask(m, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b),
                                 _CMP_GT_OQ);
}
inline M andLT(M m, F a, F b) {
  return _mm512_mask_cmp_ps_mask(m, reinterpret_cast<__m512>(a), reinterpret_cast<__m512>(b),
                                 _CMP_LT_OQ);
}
inline M allLanesMask() {
  return 0xFFFF;
}
inline M noLanesMask() {
  return 0;
}
inline F mergeF(M m, F a, F b) {
  return reinterpret_cast<F>(
      _mm512_mask_mov_ps(reinterpret_cast<__m512>(b), m, reinterpret_cast<__m512>(a)));
}
inline I mergeI(M m, I a, I b) {
  return reinterpret_cast<I>(
      _mm512_mask_mov_epi32(reinterpret_cast<__m512i>(b), m, reinterpret_cast<__m512i>(a)));
}
inline bool anyIn(M m) {
  return m != 0;
}
inline bool allIn(M m) {
  return m == 0xFFFF;
}
inline bool firstLaneIn(M m) {
  return (m & 1) != 0;
}

// For lane i, the highest lane at or below it in the mask, by counting the
// leading zeros of the mask's bits 0 to i; none where that count is 32.
inline I runOn(I values, I mask, int32_t carried) {
  const __m512i lanesUpTo = _mm512_setr_epi32(1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095,
                                              8191, 16383, 32767, 65535);
  const __m512i bits = _mm512_set1_epi32(
      static_cast<int32_t>(_mm512_movepi32_mask(reinterpret_cast<__m512i>(mask))));
  const __m512i zeros = _mm512_lzcnt_epi32(_mm512_and_si512(bits, lanesUpTo));
  const __m512i from = _mm512_sub_epi32(_mm512_set1_epi32(31), zeros);
  const __mmask16 found = _mm512_cmplt_epi32_mask(zeros, _mm512_set1_epi32(32));
  return reinterpret_cast<I>(_mm512_mask_permutexvar_epi32(_mm512_set1_epi32(carried), found, from,
                                                           reinterpret_cast<__m512i>(values)));
}

// The least lane of v among those in mask: halves folded onto each other.
inline int32_t leastLane(I v, I mask) {
  const __mmask16 all = 0xFFFF;
  __m512i least =
      _mm512_mask_blend_epi32(_mm512_movepi32_mask(reinterpret_cast<__m512i>(mask)),
                              _mm512_set1_epi32(INT32_MAX), reinterpret_cast<__m512i>(v));
  least = _mm512_maskz_min_epi32(all, least, _mm512_maskz_shuffle_i32x4(all, least, least, 0x4E));
  least = _mm512_maskz_min_epi32(all, least, _mm512_maskz_shuffle_i32x4(all, least, least, 0xB1));
  least = _mm512_maskz_min_epi32(
      all, least, _mm512_maskz_shuffle_epi32(all, least, static_cast<_MM_PERM_ENUM>(0x4E)));
  least = _mm512_maskz_min_epi32(
      all, least, _mm512_maskz_shuffle_epi32(all, least, static_cast<_MM_PERM_ENUM>(0xB1)));
  return reinterpret_cast<I>(least)[0];
}

// The whole table of floor numerators in two registers, picked from by a
// permute (a gather costs many times more).
inline F floorNumerators(const float* table, I sector) {
  return reinterpret_cast<F>(_mm512_permutex2var_ps(
      _mm512_loadu_ps(table), reinterpret_cast<__m512i>(sector), _mm512_loadu_ps(table + 16)));
}
// Neighbouring columns' rays lie close together: where every lane's lies
// within 32 slots of the first lane's, from a window of the table loaded
// whole (a gather is slow).
inline F tangents(const float* tanTable, I ray) {
  const __m512i rays = reinterpret_cast<__m512i>(ray);
  const int base = ray[0];
  const __m512i index = _mm512_sub_epi32(rays, _mm512_set1_epi32(base));
  if (base <= casting::kFullTurn + 1 - 32 &&
      _mm512_cmpgt_epu32_mask(index, _mm512_set1_epi32(31)) == 0) {
    const __m512 low = _mm512_loadu_ps(tanTable + base);
    const __m512 high = _mm512_loadu_ps(tanTable + base + 16);
    return reinterpret_cast<F>(_mm512_permutex2var_ps(low, index, high));
  }
  return reinterpret_cast<F>(
      _mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xFFFF, rays, tanTable, 4));
}
// Four bytes from each wall's neighbour field: the field (the low half, the
// machine being little-endian) and the record's padding.
inline I neighbours(const WorldModel& world, I sector, I hitWall, I mask) {
  static_assert(sizeof(Wall) == 20 && offsetof(Wall, neighbour) == 16);
  const I offset = (sector * kWallSlots + hitWall) * static_cast<int32_t>(sizeof(Wall));
  const int* base = reinterpret_cast<const int*>(reinterpret_cast<const char*>(&world.walls[0][0]) +
                                                 offsetof(Wall, neighbour));
  const I raw = reinterpret_cast<I>(_mm512_mask_i32gather_epi32(
      _mm512_setzero_si512(), _mm512_movepi32_mask(reinterpret_cast<__m512i>(mask)),
      reinterpret_cast<__m512i>(offset), base, 1));
  return (raw << 16) >> 16;
}

// Blends of two registers: merging the colour into a copy of the ceiling
// would take a copy a chunk.
inline void wallOverCeiling(Column& column, const Column& rows, uint8_t start, uint8_t colour) {
  const __m512i from = _mm512_set1_epi8(static_cast<char>(start));
  __m512i wall = _mm512_set1_epi8(static_cast<char>(colour));
  __m512i ceiling = _mm512_set1_epi8(static_cast<char>(casting::kCeilingColour));
  asm("" : "+v"(wall), "+v"(ceiling));  // kept as registers, not merged into the blends
  TORVEL_UNROLL
  for (int c = 0; c < kChunks; ++c) {
    const __mmask64 below = _mm512_cmpge_epu8_mask(reinterpret_cast<__m512i>(rows.chunk[c]), from);
    column.chunk[c] = reinterpret_cast<B>(_mm512_mask_blend_epi8(below, ceiling, wall));
  }
}

}  // namespace
}  // namespace torvel::lanes

#include "render/lanes_portable.h"

namespace torvel::lanes {
namespace {

using portable::maxF;
using portable::minF;
using portable::paintFrom;

}  // namespace
}  // namespace torvel::lanes
