// The one copy of the world that the whole program shares: sectors with their
// floor heights and wall lists, the viewer, and the world-wide ceiling value.
// Fixed capacity, created once at start-up, never allocated again.
#pragma once

#include <cstdint>

namespace torvel {

constexpr int kSectorSlots = 31;       // sectors 1 to 30, slot 0 stays zero
constexpr int kFloorHeightSlots = 51;  // slots 0 to 50
constexpr int kWallSlots = 51;         // walls 1 to 50 of each sector, slot 0 stays zero
constexpr int kMaxSectors = kSectorSlots - 1;
constexpr int kMaxWalls = kWallSlots - 1;

// The part of the line y = slope * x + intercept with xMin <= x <= xMax. The
// file's unused spare fields are not kept.
struct Wall {
  int32_t xMin = 0;
  int32_t xMax = 0;
  float slope = 0.0f;
  float intercept = 0.0f;
  int16_t neighbour = 0;  // sector on the other side; 0 means solid
};

struct Viewer {
  int16_t angle = 0;  // heading in angle steps, 0 to 1280
  float x = 0.0f;
  float previousX = 0.0f;
  float y = 0.0f;
  float previousY = 0.0f;
  int16_t sector = 1;
  int16_t eyeHeight = 0;  // written by the caster only
};

struct WorldModel {
  int16_t sectorCount = 1;
  int16_t ceilingHeight = 0;
  int16_t floorHeight[kFloorHeightSlots] = {};
  int16_t wallCount[kSectorSlots] = {};
  Wall walls[kSectorSlots][kWallSlots] = {};  // walls[sector][wall number]
  Viewer viewer;
};

}  // namespace torvel
