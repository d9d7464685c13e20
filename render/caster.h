// The column caster: one frame of the first-person view, painted through
// fillBox straight into the screen.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "render/caster_lanes.h"
#include "render/caster_paths.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {

// The caster's record that outlives a frame: the wall number last accepted in
// each screen column (slot = column + 160; slot 320 is never used); the path
// it draws with (a row of kCasterPaths), chosen when it is created; what it
// counted of each path's frames; and the wide caster's scratch for a frame's
// walls and boxes.
struct Caster {
  int16_t columnHitWall[321] = {};
  const CasterPath* path = &chosenCasterPath();
  CasterCounts counts[kCasterPathCount] = {};
  lanes::WallCache wallCache;
  lanes::FrameBoxes frameBoxes;
};

// The reference: one column after another, every box through fillBox.
void renderFrame(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                 int16_t quality);

// The same frame, byte for byte (screen, hit record and eye height), cast a
// group of neighbouring columns at a time in vector lanes and painted a
// column at a time. What the program and the tools draw with. A frame the
// lanes cannot draw exactly (a quality, heading or sector outside the
// tables, a wall so near that its rows could reach 2^30) is drawn by
// renderFrame. The pending timer event is delivered after every 64 columns
// cast.
void renderFrameWide(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                     int16_t quality);
// renderFrameWide's frame cast by the entry given (renderFrame alone where it
// is null), for tests of an entry that no path names; counted as the
// Caster's path's.
void renderFrameWith(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                     int16_t quality, bool (*cast)(const lanes::FrameJob& job));

// The direction, in angle steps (1 to 1279, never on an axis), of the ray cast
// through `column` (-160 to 159) with the viewer's heading `angle`.
int16_t columnRayAngle(const AngleTables& tables, int16_t angle, int column);

// The palette index (23 to 26) of a solid wall whose line has `slope`.
int16_t wallShade(float slope);

}  // namespace torvel
