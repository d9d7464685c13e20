// renderFrameWide: hands the frame to the Caster's path (a row of
// kCasterPaths), and falls back on renderFrame for what the lanes do not take.
#include <cstring>

#include "render/caster.h"
#include "render/caster_lanes.h"

namespace torvel {
namespace {

// The lanes write to the screen store directly, so they rely on a column's 200 rows being adjacent
// bytes: column 3, row 5 is byte 3 * 200 + 5 = 605.
static_assert(detail::screenOffset(1, 0) == kScreenHeight && detail::screenOffset(0, 1) == 1,
              "the wide caster paints whole screen columns of 200 bytes");

// The context must be the Pc that renderFrameWith puts in the job, as the cast back is unchecked.
void stepBoundary(void* context) {
  serviceTimer(*static_cast<Pc*>(context));
}

}  // namespace

void renderFrameWith(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                     int16_t quality, bool (*cast)(const lanes::FrameJob& job)) {
  CasterCounts& counts = caster.counts[casterPathIndex(*caster.path)];
  // The reference path returns before any counter is touched, so its frames are not counted.
  if (cast == nullptr) {
    renderFrame(pc, world, tables, caster, quality);
    return;
  }
  const Viewer& viewer = world.viewer;
  // A heading equal to kAngleSteps is still accepted; a negative one is not.
  const bool inTables = quality >= 0 && quality <= 2 && viewer.angle >= 0 &&
                        viewer.angle <= kAngleSteps && viewer.sector >= 0 &&
                        viewer.sector < kSectorSlots;
  if (!inTables) {
    ++counts.outside;
    renderFrame(pc, world, tables, caster, quality);
    return;
  }
  // The lanes write hits straight into the Caster's record, so the copy must be taken before the
  // cast.
  int16_t hitsBefore[321];
  std::memcpy(hitsBefore, caster.columnHitWall, sizeof hitsBefore);
  const lanes::FrameJob job{
      &world,       &tables, caster.columnHitWall, &world.viewer.eyeHeight, pc.screenStore, quality,
      stepBoundary, &pc,     &caster.wallCache,    &caster.frameBoxes};
  const bool drawn = cast(job);
  ++pc.screenGeneration;
  if (drawn) {
    ++counts.drawn;
  } else {
    ++counts.tooNear;
    // A refused cast leaves the record half written; renderFrame must start from the hits held
    // before it.
    std::memcpy(caster.columnHitWall, hitsBefore, sizeof hitsBefore);
    renderFrame(pc, world, tables, caster, quality);
  }
}

void renderFrameWide(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                     int16_t quality) {
  renderFrameWith(pc, world, tables, caster, quality, caster.path->cast);
}

}  // namespace torvel
