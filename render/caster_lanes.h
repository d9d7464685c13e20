// What the wide caster's instruction-set variants share: one frame's inputs
// as plain data, and one entry point per variant. Each variant is compiled in
// its own file with its own instruction-set flags, so this header holds
// nothing that would be compiled into code (no inline functions).
#pragma once

#include <cstdint>

#include "world/tables.h"
#include "world/world_model.h"

namespace torvel::lanes {

// A sector's walls as the wall test reads them, gathered on the sector's
// first visit in a frame (the quadrants depend on the viewer's position).
// What depends on the walls alone is kept from frame to frame for as long as
// the sector's wall records stay as they were taken.
struct alignas(64) SectorWalls {
  // The values taken a vector of walls at a time are held for 64 walls, the
  // slots past the sector's last wall zero or as an earlier world left them.
  static constexpr int kLanes = 64;
  int32_t count;                 // -1: not gathered yet this frame
  int32_t derivedCount = -1;     // the walls taken, -1 for none yet
  Wall derivedFrom[kWallSlots];  // their records as the world held them
  int32_t shade[kWallSlots];     // the wall's colour
  // (The arrays read a vector at a time start on a cache line of 64 bytes,
  // so that no vector of them straddles two lines.)
  alignas(64) int32_t neighbour[kLanes] = {};  // the sector beyond, as the world holds it
  // The floor numerator of the sector beyond where there is one (0 where
  // not: no lane goes on there).
  float neighbourNumerator[kLanes] = {};
  float xLow[kLanes] = {};   // least single >= xMin
  float xHigh[kLanes] = {};  // greatest single <= xMax
  // The wall's slope and intercept as doubles, and the x range narrowed to
  // the rays' side of the viewer for each x sign (pos +1, neg -1).
  double slopeWide[kWallSlots];
  double interceptWide[kWallSlots];
  alignas(64) float lowPos[kLanes] = {};
  float lowNeg[kLanes] = {};
  float highPos[kLanes] = {};
  float highNeg[kLanes] = {};
  // Bounds of every crossing y the wall can give (infinite where unknown).
  float yLow[kLanes] = {};
  float yHigh[kLanes] = {};
  // The walls whose crossings can lie in each quadrant around the viewer
  // (bit w for wall w): 0 right and up (x and y beyond the viewer's), 1
  // right and down, 2 left and up, 3 left and down.
  uint64_t quadrantWalls[4];
  // The walls of each set of quadrants (bit q for quadrant q).
  uint64_t quadrantUnion[16];
};

// Every sector's walls: kept by the Caster, so that no frame builds them on
// its stack.
struct WallCache {
  SectorWalls sectors[kSectorSlots];
};

// What a frame's casting leaves for its painting, which follows once every
// column is cast (so that casting a group need not wait on painting the one
// before it).
constexpr int kBoxesPerColumn = 130;  // a floor and a riser a sector step, 65 steps at most
constexpr int kCastsPerFrame = 320;
struct alignas(64) FrameBoxes {
  // Group by group (as many neighbouring casts as there are lanes), box by
  // box in the order of the steps, lane by lane: the row each floor or riser
  // box starts at (200 where the lane paints none) and its colour.
  uint8_t start[kBoxesPerColumn * kCastsPerFrame];
  uint8_t colour[kBoxesPerColumn * kCastsPerFrame];
  // Cast by cast: the wall's top row (200 where it does not show) and shade.
  uint8_t wallStart[kCastsPerFrame];
  uint8_t shade[kCastsPerFrame];
  // Group by group: the boxes it paints, and the highest row a box of it
  // can start at.
  int32_t boxes[kCastsPerFrame];
  int32_t highest[kCastsPerFrame];
};

struct FrameJob {
  const WorldModel* world;
  const AngleTables* tables;
  int16_t* columnHitWall;  // 321 slots
  int16_t* eyeHeight;
  uint8_t* screen;  // column by column, 200 bytes a column
  int quality;      // 0 to 2
  // A step boundary of the program (the pending timer event is delivered).
  void (*boundary)(void* context);
  void* context;
  WallCache* walls;  // scratch for the frame
  FrameBoxes* boxes;
};

// Each draws the frame and returns true, or returns false (with the hit
// record half written, the screen not yet) when a wall is so near that its
// rows could leave the range in which the lanes follow the reference's
// 32-bit rows.
bool castFrameBaseline(const FrameJob& job);
#if defined(__x86_64__)
bool castFrameAvx2(const FrameJob& job);
bool castFrameAvx512(const FrameJob& job);
#endif
#if defined(__wasm_simd128__)
bool castFrameSimd128(const FrameJob& job);
#endif

// Each variant's projection of rows alone, for the test that holds it
// against the rounded double quotient: `count` lanes (a multiple of 16), all
// counted; a refused group (too near) gives INT32_MIN in its lanes.
using ProjectRows = void (*)(const float* numerators, const float* distances, int32_t* rows,
                             int count);
void projectRowsBaseline(const float* numerators, const float* distances, int32_t* rows, int count);
#if defined(__x86_64__)
void projectRowsAvx2(const float* numerators, const float* distances, int32_t* rows, int count);
void projectRowsAvx512(const float* numerators, const float* distances, int32_t* rows, int count);
#endif
#if defined(__wasm_simd128__)
void projectRowsSimd128(const float* numerators, const float* distances, int32_t* rows, int count);
#endif

}  // namespace torvel::lanes
