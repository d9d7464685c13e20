// A lenient reader of world files for the tools that inspect them. It reads
// any file the way the viewer's loader does (front to back, zeros past the
// end), keeps every field including the spare ones, takes counts of any size
// and notes where the file ended; it refuses nothing. Whether the viewer would
// take the file is a separate question (loaderRefusals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world_format.h"

namespace torvel::worldfile {

// The file's layout (world/world_format.h).
using worldformat::kItemRecordBytes;
using worldformat::kMagic;
using worldformat::kMagicBytes;
using worldformat::kViewerBytes;
using worldformat::kWallRecordBytes;

// A wall record with every field, spares in file order (offsets 8 to 31 and 40
// to 57 of the record).
struct RawWall {
  int32_t xMin = 0;
  int32_t xMax = 0;
  uint8_t spareBounds[24] = {};
  float slope = 0.0f;
  float intercept = 0.0f;
  uint8_t spareLine[18] = {};
  int16_t neighbour = 0;
  size_t offset = 0;  // of the record in the file
};

struct RawSector {
  int16_t storedFloor = 0;
  int16_t wallCount = 0;       // as stored; walls 1 to wallCount when positive
  std::vector<RawWall> walls;  // those the file holds at least a byte of
  size_t offset = 0;           // of the sector block
  // Walls past the end of the file: they read as all zero.
  size_t missingWalls() const {
    return wallCount > 0 && walls.size() < static_cast<size_t>(wallCount)
               ? static_cast<size_t>(wallCount) - walls.size()
               : 0;
  }
};

struct RawItem {
  int16_t values[4] = {};
  uint32_t last = 0;
  size_t offset = 0;
};

struct RawViewer {
  int16_t angle = 0;
  float x = 0.0f;
  float previousX = 0.0f;
  float y = 0.0f;
  float previousY = 0.0f;
  int16_t sector = 0;
  size_t offset = 0;
};

struct WorldFile {
  size_t fileSize = 0;
  uint8_t magic[kMagicBytes] = {};
  size_t magicBytesRead = 0;
  bool magicOk = false;
  int16_t sectorCount = 0;
  // Sectors 1 to sectorCount (none when it is 0 or negative): sector s is
  // sectors[s - 1]. Sectors past the end of the file read as floor 0, no walls.
  std::vector<RawSector> sectors;
  int16_t itemCount = 0;
  std::vector<RawItem> items;  // those the file holds at least a byte of
  RawViewer viewer;
  bool truncated = false;
  size_t endOffset = 0;  // bytes the layout needs, up to the end of the viewer block
  // Where the file ended, empty if whole: "inside wall 3 of sector 2 (bytes
  // 311 to 370)", "before the viewer block (bytes 9225 to 9244)".
  std::string endedIn;
  size_t trailingBytes = 0;  // after the viewer block, ignored by the loader
};

// Reads world file bytes; never fails. A wrong magic still reads what
// follows, so that it can be shown.
WorldFile parseWorldBytes(const std::vector<uint8_t>& bytes);

// Reads the world file at `path` ("-": standard input); throws cli::Failure
// if it cannot be read, is not a file or is larger than any world file can be
// (it never creates the file).
WorldFile readWorldFile(const std::string& path);

// The loader's arithmetic on stored heights: the low 16 bits of h * 200.
int16_t scaledFloor(int16_t stored);

// The ceilingHeight the loader derives, and the sector (1-based, 0 if none)
// whose stored floor set it last.
struct CeilingDerivation {
  int16_t ceilingHeight = 0;
  int sector = 0;
};
CeilingDerivation deriveCeiling(const WorldFile& world);

// The numbers outside the viewer's tables that make its loader refuse the
// file, one description each (wrong magic included). Empty if it loads.
std::vector<std::string> loaderRefusals(const WorldFile& world);

// The magic shown readably: printable bytes as they are, others as \xNN.
std::string showMagic(const WorldFile& world);

// A real printed with up to nine significant digits (enough to tell any two
// singles apart).
std::string showReal(float value);

// The end points of a wall's segment: (xMin, m xMin + b) and (xMax, m xMax + b),
// the y values evaluated in double from the stored singles.
struct WallEnds {
  double x1, y1, x2, y2;
};
WallEnds wallEnds(const RawWall& wall);

// Even-odd test of (x, y) against the outline that wall segments make, by a
// ray that passes clear of every wall end (so that the hair by which two
// walls' computed ends miss each other at a corner cannot count a wall twice
// or not at all).
bool outlineHolds(const std::vector<WallEnds>& walls, double x, double y);

// outlineHolds for a sector's walls; walls with non-finite numbers are left
// out.
bool insideSector(const RawSector& sector, double x, double y);

// The problems rvx check reports, one line each, in a stable order: the texts
// of worldlint::findProblems (tools/world_lint.h).
std::vector<std::string> findProblems(const WorldFile& world);

}  // namespace torvel::worldfile
