// The caster's paths: one table of every way renderFrameWide can draw a
// frame, with each path's name, its processor check and its entry point.
// TORVEL_CASTER, the start-up choice, the page, the tests and the benchmarks
// all read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "render/caster_lanes.h"

namespace torvel {

struct CasterPath {
  const char* name;   // as TORVEL_CASTER names it
  const char* needs;  // what the processor must have (for the message where it lacks it)
  bool (*runs)();     // whether this processor has it
  // The wide caster's entry for this path; null for renderFrame itself.
  bool (*cast)(const lanes::FrameJob& job);
  // The same variant's projection of rows (for its test); null likewise.
  lanes::ProjectRows projectRows;
  // Built with the processor's own vector instructions (the plain vectors
  // of a target without an operations header of its own are not, and are
  // never the default).
  bool native;
};

// The processor checks.
bool processorRunsAnyPath();
bool processorHasAvx2();
bool processorHasAvx512();

// Every path, from the reference to the widest. Each path's code is built
// wherever its instruction set can be compiled (every x86-64 build has all
// of them); whether it runs is asked of the processor.
inline constexpr CasterPath kCasterPaths[] = {
    {"reference", "nothing", processorRunsAnyPath, nullptr, nullptr, true},
#if defined(__x86_64__)
    {"baseline", "SSE2", processorRunsAnyPath, lanes::castFrameBaseline, lanes::projectRowsBaseline,
     true},
    {"avx2", "AVX2", processorHasAvx2, lanes::castFrameAvx2, lanes::projectRowsAvx2, true},
    {"avx512", "AVX-512 (F, BW, DQ, VL and CD)", processorHasAvx512, lanes::castFrameAvx512,
     lanes::projectRowsAvx512, true},
#else
    {"baseline", "nothing", processorRunsAnyPath, lanes::castFrameBaseline,
     lanes::projectRowsBaseline, false},
#endif
#if defined(__wasm_simd128__)
    // The page's module built for WebAssembly's 128-bit vectors: it runs
    // wherever the browser took the module (the page loads the module
    // without them where the browser lacks them).
    {"simd128", "WebAssembly SIMD (simd128)", processorRunsAnyPath, lanes::castFrameSimd128,
     lanes::projectRowsSimd128, true},
#endif
};
inline constexpr size_t kCasterPathCount = std::size(kCasterPaths);

// What a Caster counts for each path, frame by frame.
struct CasterCounts {
  uint32_t drawn = 0;    // drawn by the path's lanes
  uint32_t outside = 0;  // outside what the lanes take (quality, heading, sector): by renderFrame
  uint32_t tooNear = 0;  // given up by the lanes (a wall too near): by renderFrame
};

inline bool casterPathRuns(const CasterPath& path) {
  return path.runs();
}
// The path's slot in kCasterPaths.
size_t casterPathIndex(const CasterPath& path);
// The path of that name, or null.
const CasterPath* casterPathNamed(const char* name);
// The widest path this processor runs.
const CasterPath& widestCasterPath();
// What draws when nothing asks otherwise: the widest native path this
// processor runs (the reference where there is none, as in the page).
const CasterPath& defaultCasterPath();
// The default, or the path named by the environment variable TORVEL_CASTER
// where the processor runs it (any other value gives the default).
const CasterPath& chosenCasterPath();

}  // namespace torvel
