// renderFrameWide: picks the instruction set of the wide caster, hands it the
// frame, and falls back on renderFrame for what the lanes do not take.
#include <cstdlib>
#include <cstring>

#include "render/caster.h"
#include "render/caster_lanes.h"

namespace torvel {
namespace {

// Draws one frame through a lane caster where it can and through renderFrame where it cannot.
// chosenCasterPath settles on a path the processor can run, and renderFrameWide turns the path
// held in the Caster into an entry point. renderFrameWith then checks the viewer against the
// tables, packs the inputs into a FrameJob and calls that entry point. A false result puts the hit
// record back and draws the frame again with renderFrame.
static_assert(detail::screenOffset(1, 0) == kScreenHeight && detail::screenOffset(0, 1) == 1,
              "the wide caster paints whole screen columns of 200 bytes");

// The context is the Pc that renderFrameWith stores in the job next to this function, so the cast
// back must stay matched to that field.
void stepBoundary(void* context) {
  serviceTimer(*static_cast<Pc*>(context));
}

}  // namespace

bool casterPathRuns(CasterPath path) {
#if defined(__x86_64__)
  // A Caster may be created before the run-time library has looked at the
  // processor (in a static initialiser): look now.
  __builtin_cpu_init();
#endif
  switch (path) {
    case CasterPath::Reference:
    case CasterPath::Baseline:
      return true;
    case CasterPath::Avx2:
#if defined(__x86_64__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case CasterPath::Avx512:
#if defined(__x86_64__)
      // The AVX-512 variant is compiled for all five subsets, so a processor lacking even one
      // could meet an instruction it does not have.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512cd");
#else
      return false;
#endif
  }
  return false;
}

CasterPath widestCasterPath() {
  // The order decides the result: the first path that runs wins, so wider ones must stand before
  // narrower ones.
  for (CasterPath p : {CasterPath::Avx512, CasterPath::Avx2})
    if (casterPathRuns(p)) return p;
  return CasterPath::Baseline;
}

const char* casterPathName(CasterPath path) {
  switch (path) {
    case CasterPath::Reference:
      return "reference";
    case CasterPath::Baseline:
      return "baseline";
    case CasterPath::Avx2:
      return "avx2";
    case CasterPath::Avx512:
      return "avx512";
  }
  return "?";
}

CasterPath chosenCasterPath() {
  const char* wanted = std::getenv("TORVEL_CASTER");
  if (wanted != nullptr) {
    for (CasterPath p :
         {CasterPath::Reference, CasterPath::Baseline, CasterPath::Avx2, CasterPath::Avx512}) {
      // An unknown name, or a known one this processor cannot run, is passed over without a
      // message and ends in the widest path.
      if (std::strcmp(wanted, casterPathName(p)) == 0 && casterPathRuns(p)) return p;
    }
  }
  return widestCasterPath();
}

void renderFrameWith(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                     int16_t quality, bool (*cast)(const lanes::FrameJob& job)) {
  const Viewer& viewer = world.viewer;
  // An angle of 1280 is still allowed because the angle tables have kAngleSteps + 1 entries; 1281
  // would read past them.
  const bool inTables = quality >= 0 && quality <= 2 && viewer.angle >= 0 &&
                        viewer.angle <= kAngleSteps && viewer.sector >= 0 &&
                        viewer.sector < kSectorSlots;
  if (cast == nullptr || !inTables) {
    renderFrame(pc, world, tables, caster, quality);
    return;
  }
  int16_t hitsBefore[321];
  // A cast that gives up may have written part of the hit record, so a copy is kept for
  // renderFrame to start from.
  std::memcpy(hitsBefore, caster.columnHitWall, sizeof hitsBefore);
  const lanes::FrameJob job{
      &world,       &tables, caster.columnHitWall, &world.viewer.eyeHeight, pc.screenStore, quality,
      stepBoundary, &pc,     &caster.wallCache,    &caster.frameBoxes};
  const bool drawn = cast(job);
  ++pc.screenGeneration;
  if (!drawn) {
    std::memcpy(caster.columnHitWall, hitsBefore, sizeof hitsBefore);
    renderFrame(pc, world, tables, caster, quality);
  }
}

void renderFrameWide(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                     int16_t quality) {
  bool (*cast)(const lanes::FrameJob&) = nullptr;
  switch (caster.path) {
    case CasterPath::Reference:
      break;
#if defined(__x86_64__)
    case CasterPath::Avx512:
      cast = lanes::castFrameAvx512;
      break;
    case CasterPath::Avx2:
      cast = lanes::castFrameAvx2;
      break;
#endif
    // Baseline lands here, and so do the two AVX paths where the target is not x86-64 and their
    // entry points are not declared.
    default:
      cast = lanes::castFrameBaseline;
      break;
  }
  renderFrameWith(pc, world, tables, caster, quality, cast);
}

}  // namespace torvel
