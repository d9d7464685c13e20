// Pieces shared by rvx render and rvx walk: the step lists, the frame file
// names and loading a world file into a fresh machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "tools/cli.h"
#include "world/world_model.h"

namespace torvel::cli {

struct Step {
  enum class Kind : uint8_t { Turn, Move, Quality, Frame };
  Kind kind = Kind::Frame;
  int16_t value = 0;  // steps to turn, distance to move, or the quality (0 to 2)
};

// LIST is comma-separated turn:D, move:D (D a 16-bit integer) and, when
// `withFrames`, quality:Q (Q as a person gives it, 1 to 3; kept as 0 to 2)
// and frame. An empty LIST has no steps. A bad step is a UsageError.
std::vector<Step> parseSteps(const std::string& list, bool withFrames);

// OUT for a sequence of frames: a name holding one %d (and no other %) names
// one file per frame; otherwise the name is used as it stands.
struct FrameNames {
  std::string pattern;
  bool numbered = false;
  std::string name(int frame) const;
};
FrameNames parseFrameNames(const std::string& out);

// Reads the world file at `path` ("-": standard input) into `world` with the
// system's loader. Refuses (Failure), with the reason, a file that cannot be
// read and a file the loader refuses; never creates a missing file.
void loadWorldFile(Pc& pc, WorldModel& world, const std::string& path);
// The same for a world file already read (or compiled from a source) into
// `bytes`; a refusal names `path`.
void loadWorldBytes(Pc& pc, WorldModel& world, const std::vector<uint8_t>& bytes,
                    const std::string& path);

// Puts the viewer of a --view into the world.
void applyView(WorldModel& world, const View& view);

}  // namespace torvel::cli
