// What the inspecting commands (check, dump, map) take as a world: a world
// file, or a world source that is compiled on the way in. For a source the
// compiled file comes with the source's names and line numbers, so that
// messages can say `sector 3 "hall" (tutorial.world:12)` instead of
// `sector 3`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/world_source.h"

namespace torvel::worldinput {

// How a sector, a wall or a source line is named in messages: by number for a
// world file; by number, name and source line for a source.
class WorldNames {
 public:
  WorldNames() = default;  // a world file: numbers only
  WorldNames(std::string sourceName, const worldsource::CompiledWorld& world);

  bool fromSource() const { return fromSource_; }
  // "sector 3", or `sector 3 "hall" (tutorial.world:12)`.
  std::string sector(int sector) const;
  // "sector 3", or `sector 3 "hall"`: for a sector named again in a message.
  std::string sectorShort(int sector) const;
  // "sector 3 wall 2", or `sector 3 "hall" wall 2 (tutorial.world:15)`.
  std::string wall(int sector, int wall) const;
  // The sector's name in the source, empty for a world file or a sector the
  // source does not have.
  std::string sectorName(int sector) const;
  // " (tutorial.world:15)" for a source line, empty without a source or for 0.
  std::string at(int line) const;
  // The source lines of a sector record, of a wall (the vertex that ends its
  // edge) and of the viewer record; 0 when unknown.
  int sectorLine(int sector) const;
  int wallLine(int sector, int wall) const;
  int viewerLine() const;
  // The line of the sector's vertex at (x, y) (within 0.01), 0 if none.
  int vertexLine(int sector, double x, double y) const;
  const std::string& sourceName() const { return shownName_; }

 private:
  bool fromSource_ = false;
  std::string shownName_;
  worldsource::SourceMap map_;
  std::vector<std::string> names_;
};

struct WorldInput {
  std::string path;                                    // as given ("-": standard input)
  std::vector<uint8_t> bytes;                          // the world file, read or compiled
  WorldNames names;                                    // numbers only for a world file
  std::optional<worldsource::CompiledWorld> compiled;  // for a source
};

// A path names a source when it ends in ".world"; everything else is read as
// a world file.
bool isSourcePath(const std::string& path);

// Reads a world file, or reads and compiles a source. Throws cli::Failure
// for a file it cannot read and, for a source, with the compiler's
// "NAME:LINE: reason".
WorldInput readWorldInput(const std::string& path);

}  // namespace torvel::worldinput
