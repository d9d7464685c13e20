// The layout of a world file, for everything that reads or writes one (the
// loader, the tools and their tests). All numbers are little-endian:
//   magic              5 bytes "RKv10", no terminator
//   sector count       int16
//   per sector         stored floor height int16, wall count int16, then
//                      the wall records
//   wall record        60 bytes: xMin int32, xMax int32, 24 spare bytes,
//                      slope single, intercept single, 18 spare bytes,
//                      neighbour sector int16
//   item count         int16, then 12-byte item records (four int16 and a
//                      uint32, which the viewer skips)
//   viewer block       20 bytes: angle int16, x, previous x, y, previous y
//                      singles, sector int16
// Bytes after the viewer block are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/world_model.h"

namespace torvel::worldformat {

inline constexpr char kMagic[] = "RKv10";
inline constexpr size_t kMagicBytes = sizeof kMagic - 1;

inline constexpr size_t kCountBytes = 2;             // the sector and item counts
inline constexpr size_t kSectorHeadBytes = 4;        // stored floor height, wall count
inline constexpr size_t kWallBoundsBytes = 8;        // xMin, xMax
inline constexpr size_t kWallSpareAfterBounds = 24;  // six spare 4-byte fields
inline constexpr size_t kWallLineBytes = 8;          // slope, intercept
inline constexpr size_t kWallSpareAfterLine = 18;    // three 2-byte and three 4-byte fields
inline constexpr size_t kWallNeighbourBytes = 2;
inline constexpr size_t kWallRecordBytes = 60;
static_assert(kWallBoundsBytes + kWallSpareAfterBounds + kWallLineBytes + kWallSpareAfterLine +
                  kWallNeighbourBytes ==
              kWallRecordBytes);
inline constexpr size_t kItemRecordBytes = 12;
inline constexpr size_t kViewerBytes = 20;

// Stored floor heights are scaled, in 16 bits, by kFloorScale for the floor
// and by kCeilingScale for the ceiling.
inline constexpr uint16_t kFloorScale = 200;
inline constexpr uint16_t kCeilingScale = 800;

// The numbers the viewer takes: counts and sector numbers within its tables,
// a viewer angle from 0 to kMaxAngle.
using torvel::kMaxSectors;
using torvel::kMaxWalls;
inline constexpr int kMaxAngle = 1280;

}  // namespace torvel::worldformat
