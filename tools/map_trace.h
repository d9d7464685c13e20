// The path a --trace of rvx map draws: a walk (the steps of rvx walk, read
// from a file) applied to the world's viewer, or a play script replayed
// headless as rvx play replays it; either gives the viewer's positions in
// order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/world_file.h"
#include "world/world_model.h"

namespace torvel::maptrace {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  int16_t sector = 0;
};

struct Trace {
  bool walk = false;          // a walk, else a play script
  std::vector<Point> points;  // the start, then every change of place
  size_t positions = 0;       // places the viewer took (steps or passes), the start included
};

// A walk is a file whose first word (after blanks and # comments) is a
// turn: or move: step; anything else is read as a play script.
bool isWalk(std::string_view text);

// The world as the viewer's loader holds it after loading the file `bytes`
// (read from `path`); throws cli::Failure, naming `path`, when the loader
// refuses it.
void loadModel(const std::vector<uint8_t>& bytes, const std::string& path, WorldModel& world);

// The walk in `text` (steps separated by commas, blanks or lines; # starts a
// comment) applied to the world's viewer with the viewer's own movement.
// Throws cli::Failure, naming `shown`, for a step it cannot take.
Trace walkTrace(std::string_view text, const std::string& shown, WorldModel& world);

// The play script in `text` replayed headless in the current folder, as rvx
// play replays it but without its save lines; the viewer's place in every
// pass. Throws cli::Failure for a script that cannot be read.
Trace playTrace(std::string_view text, const std::string& shown);

}  // namespace torvel::maptrace
