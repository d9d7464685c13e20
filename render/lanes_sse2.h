// The wide caster's operations with SSE2, which every x86-64 processor has:
// 4 lanes a group, rows in chunks of 16.
#pragma once

#include <immintrin.h>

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
using basic::selectF;
using basic::selectI;
using M = I;  // lane masks as vectors
constexpr uint8_t kRowBias = 0;

inline bool anyLane(I m) {
  return _mm_movemask_ps(reinterpret_cast<__m128>(m)) != 0;
}
inline uint64_t laneBits(I m) {
  return static_cast<uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
}

// A half is the low two lanes of a register.
inline H lowHalf(F v) {
  return v;
}
inline H highHalf(F v) {
  return reinterpret_cast<F>(
      _mm_movehl_ps(reinterpret_cast<__m128>(v), reinterpret_cast<__m128>(v)));
}
inline F join(H low, H high) {
  return reinterpret_cast<F>(
      _mm_movelh_ps(reinterpret_cast<__m128>(low), reinterpret_cast<__m128>(high)));
}
inline DH widen(H v) {
  return reinterpret_cast<DH>(_mm_cvtps_pd(reinterpret_cast<__m128>(v)));
}
inline H narrow(DH v) {
  return reinterpret_cast<H>(_mm_cvtpd_ps(reinterpret_cast<__m128d>(v)));
}

// The processor's conversions round by its rounding mode, which is to
// nearest, ties to even (as nearbyint in renderFrame).
inline I roundToInt(D v) {
  return reinterpret_cast<I>(_mm_unpacklo_epi64(_mm_cvtpd_epi32(reinterpret_cast<__m128d>(v.lo)),
                                                _mm_cvtpd_epi32(reinterpret_cast<__m128d>(v.hi))));
}
inline I roundSingles(F v) {
  return reinterpret_cast<I>(_mm_cvtps_epi32(reinterpret_cast<__m128>(v)));
}

inline void storeBytes(uint8_t* out, I v) {
  const __m128i words = _mm_packs_epi32(reinterpret_cast<__m128i>(v), reinterpret_cast<__m128i>(v));
  const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  std::memcpy(out, &bytes, sizeof bytes);
}

// The processor's max and min of singles: the first operand where the
// comparison holds, the second otherwise (so a NaN lane bound gives NaN).
inline F maxF(F wall, F lane) {
  return reinterpret_cast<F>(
      _mm_max_ps(reinterpret_cast<__m128>(wall), reinterpret_cast<__m128>(lane)));
}
inline F minF(F wall, F lane) {
  return reinterpret_cast<F>(
      _mm_min_ps(reinterpret_cast<__m128>(wall), reinterpret_cast<__m128>(lane)));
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
using portable::floorNumerators;
using portable::highHalfAt;
using portable::lanesOf;
using portable::leastLane;
using portable::lowHalfAt;
using portable::maskOf;
using portable::mergeF;
using portable::mergeI;
using portable::neighbours;
using portable::noLanesMask;
using portable::paintFrom;
using portable::runOn;
using portable::tangents;
using portable::wallOverCeiling;

}  // namespace
}  // namespace torvel::lanes
