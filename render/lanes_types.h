// The wide caster's lane types, and the operations any compiler's vectors
// give without an instruction set of their own. Included by each operations
// header (lanes_*.h) after it has defined
//   N          columns per group, one per lane (4, 8 or 16)
//   kRowChunk  rows of a screen column held in one byte vector
// in torvel::lanes' unnamed namespace. Everything here has internal linkage:
// each instruction set's file compiles its own copy, and no copy can stand in
// for another's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "render/caster_constants.h"

// Vectors wider than the baseline's registers pass between functions of the
// caster's file only (internal linkage), so the calling convention's change
// for them does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#if defined(__clang__)
#define TORVEL_UNROLL _Pragma("unroll")
#else
#define TORVEL_UNROLL _Pragma("GCC unroll 16")
#endif

namespace torvel::lanes {
namespace {

static_assert(N == 4 || N == 8 || N == 16, "a group is 4, 8 or 16 lanes");

// A lane of singles, of 32-bit integers (a lane mask is one of all ones or
// 0), of 64-bit integers; a chunk of a screen column's rows as bytes.
typedef float F __attribute__((vector_size(4 * N)));
typedef int32_t I __attribute__((vector_size(4 * N)));
typedef int64_t L __attribute__((vector_size(8 * N)));
typedef uint8_t B __attribute__((vector_size(kRowChunk)));
typedef int8_t SB __attribute__((vector_size(kRowChunk)));

// Doubles take two registers for one of singles: half the lanes each. DH is
// one such register, H the singles of its lanes (in the low lanes of a
// vector of at least 16 bytes), D the group's lanes as two halves.
constexpr int kHalf = N / 2;
constexpr int kHalfSingleBytes = 4 * kHalf < 16 ? 16 : 4 * kHalf;
typedef double DH __attribute__((vector_size(8 * kHalf)));
typedef int64_t LH __attribute__((vector_size(8 * kHalf)));
typedef float H __attribute__((vector_size(kHalfSingleBytes)));
struct D {
  DH lo;  // lanes 0 to N/2 - 1
  DH hi;  // lanes N/2 to N - 1
};

// Every lane s, as one broadcast (adding s to a zero vector would cost an
// addition, and turn -0 into +0).
template <class V, class S, size_t... lane>
inline V splatLanes(S s, std::index_sequence<lane...>) {
  using E = std::remove_cvref_t<decltype(V{}[0])>;
  return V{(static_cast<void>(lane), static_cast<E>(s))...};
}
template <class V, class S>
inline V splat(S s) {
  return splatLanes<V>(s, std::make_index_sequence<sizeof(V) / sizeof(V{}[0])>{});
}
inline D splatD(double s) {
  return {splat<DH>(s), splat<DH>(s)};
}

// Arithmetic of doubles, half by half.
inline D operator+(D a, D b) {
  return {a.lo + b.lo, a.hi + b.hi};
}
inline D operator-(D a, D b) {
  return {a.lo - b.lo, a.hi - b.hi};
}
inline D operator*(D a, D b) {
  return {a.lo * b.lo, a.hi * b.hi};
}
inline D operator/(D a, D b) {
  return {a.lo / b.lo, a.hi / b.hi};
}
inline DH absD(DH v) {
  return reinterpret_cast<DH>(reinterpret_cast<LH>(v) & splat<LH>(int64_t{0x7FFFFFFFFFFFFFFF}));
}
inline F absF(F v) {
  return reinterpret_cast<F>(reinterpret_cast<I>(v) & splat<I>(0x7FFFFFFF));
}

// v moved k lanes up (lane i takes lane i - k), the k lowest lanes taking
// `fill`'s.
template <int k, size_t... lane>
inline I shiftLanesUp(I v, I fill, std::index_sequence<lane...>) {
  return __builtin_shufflevector(v, fill, (lane >= k ? lane - k : N + lane)...);
}
template <int k>
inline I shiftLanesUp(I v, I fill) {
  return shiftLanesUp<k>(v, fill, std::make_index_sequence<N>{});
}

template <class V, class E>
inline V loadLanes(const E* from) {
  V v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
template <class V, class E>
inline void storeLanes(E* to, V v) {
  std::memcpy(to, &v, sizeof v);
}

constexpr double kRoundMagic = 6755399441055744.0;  // 1.5 * 2^52

// A screen column is painted in registers, kChunks vectors of kRowChunk
// rows; the last chunk holds the column's last 8 rows, and rows below the
// screen that are painted too but not stored (a store of 8 bytes costs less
// than a whole chunk's overlapping the one before it).
constexpr int kChunks = (casting::kRows + kRowChunk - 1) / kRowChunk;
static_assert(casting::kRows - (kChunks - 1) * kRowChunk == 8 && kChunks * kRowChunk <= 256,
              "row numbers of every chunk fit a byte");
constexpr int chunkBase(int c) {
  return c * kRowChunk;
}
struct Column {
  B chunk[kChunks];
};

// The basic operations in plain vectors: each stands alone (it uses no
// other operation), and an operations header takes it where its instruction
// set has nothing better.
namespace basic {

// a where m is all ones, b where it is 0.
inline F selectF(I m, F a, F b) {
  return reinterpret_cast<F>((reinterpret_cast<I>(a) & m) | (reinterpret_cast<I>(b) & ~m));
}
inline I selectI(I m, I a, I b) {
  return (a & m) | (b & ~m);
}

inline bool anyLane(I m) {
  int32_t any = 0;
  for (int i = 0; i < N; ++i) any |= m[i];
  return any != 0;
}

// The lanes' sign bits, lane i as bit i.
inline uint64_t laneBits(I m) {
  uint64_t bits = 0;
  for (int i = 0; i < N; ++i) bits |= static_cast<uint64_t>(m[i] < 0) << i;
  return bits;
}

inline int32_t laneValue(I v, int lane) {
  return v[lane];
}

// The halves of a vector of singles, and two halves joined.
inline H lowHalf(F v) {
  H h = {};
  for (int i = 0; i < kHalf; ++i) h[i] = v[i];
  return h;
}
inline H highHalf(F v) {
  H h = {};
  for (int i = 0; i < kHalf; ++i) h[i] = v[kHalf + i];
  return h;
}
inline F join(H low, H high) {
  F v;
  for (int i = 0; i < kHalf; ++i) v[i] = low[i], v[kHalf + i] = high[i];
  return v;
}
// A half's singles as doubles, and back (rounded to nearest).
inline DH widen(H v) {
  DH d;
  for (int i = 0; i < kHalf; ++i) d[i] = static_cast<double>(v[i]);
  return d;
}
inline H narrow(DH v) {
  H h = {};
  for (int i = 0; i < kHalf; ++i) h[i] = static_cast<float>(v[i]);
  return h;
}

// Rounded half to even to 32-bit integers; |v| below 2^31 (adding and
// subtracting 1.5 * 2^52 is exact for magnitudes below 2^51).
inline I roundToInt(D v) {
  const DH magic = splat<DH>(kRoundMagic);
  const DH lo = (v.lo + magic) - magic;
  const DH hi = (v.hi + magic) - magic;
  I out;
  for (int i = 0; i < kHalf; ++i)
    out[i] = static_cast<int32_t>(lo[i]), out[kHalf + i] = static_cast<int32_t>(hi[i]);
  return out;
}

// Singles rounded half to even to 32-bit integers, where |v| < 2^22 (other
// lanes give some value).
inline I roundSingles(F v) {
  const F magic = splat<F>(12582912.0f);  // 1.5 * 2^23
  const F rounded = (v + magic) - magic;
  const I small = (rounded < splat<F>(4194304.0f)) & (rounded > splat<F>(-4194304.0f));
  return __builtin_convertvector(selectF(small, rounded, splat<F>(0.0f)), I);
}

// Stores the lanes' low bytes (each lane holds 0 to 255), lane by lane.
inline void storeBytes(uint8_t* out, I v) {
  for (int i = 0; i < N; ++i) out[i] = static_cast<uint8_t>(v[i]);
}

}  // namespace basic
}  // namespace
}  // namespace torvel::lanes
