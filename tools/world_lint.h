// The problems rvx check finds in a world, each as a record: what kind it
// is, its one-line text, the sectors and walls it concerns, the source lines
// when the world came from a source, and a place on the plan to mark it.
// rvx check prints the texts; rvx map marks the places.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/world_file.h"
#include "tools/world_input.h"

namespace torvel::worldlint {

enum class Kind : uint8_t {
  File,         // the magic, a file cut short
  World,        // counts outside the tables, no sectors
  Floor,        // a stored floor whose scaling wraps, a wrapped ceiling
  Wall,         // a wall with numbers that are not finite, xMin above xMax
  Opening,      // an opening to a sector that is missing, its own, or has no counterpart
  Outline,      // wall ends that meet nothing, odd meetings, a sector with no walls
  CornerGap,    // two walls at a corner that a ray can slip between
  Headroom,     // a floor, or the eye, at or above the ceiling
  NearMiss,     // a vertex within a few units of another sector's wall, meeting no opening
  Unreachable,  // a sector no opening leads to from the viewer's sector
  Viewer,       // the viewer's angle, sector or position
};

// "headroom", "near-miss", ...: a short name of a kind, for legends.
const char* kindName(Kind kind);

struct Problem {
  Kind kind = Kind::World;
  std::string text;                        // the line rvx check prints
  std::vector<int> sectors;                // 1-based, those it concerns
  std::vector<std::pair<int, int>> walls;  // (sector, wall), 1-based
  std::vector<int> lines;                  // source lines (empty for a world file)
  bool placed = false;                     // whether (x, y) is a place on the plan
  double x = 0.0;
  double y = 0.0;
};

// Every problem of the world, in a stable order: the file, the world, the
// floors, each sector's walls and outline, headroom, near misses,
// unreachable sectors and the viewer. `names` words the texts.
std::vector<Problem> findProblems(const worldfile::WorldFile& world,
                                  const worldinput::WorldNames& names = {});

}  // namespace torvel::worldlint
