/*
 * Turns a path into world file bytes together with the wording that messages use for its sectors
 * and walls. readWorldInput chooses by suffix: a source is compiled first and its names and line
 * map fill a WorldNames, while other input keeps the default one. With that default the tables are
 * empty, so the lookups give 0 or an empty string and the text builders fall back to bare numbers.
 */
#include "tools/world_input.h"

#include <cmath>
#include <utility>

#include "tools/cli.h"

namespace torvel::worldinput {

// The map and names are copied, so this object does not depend on the CompiledWorld staying alive.
WorldNames::WorldNames(std::string sourceName, const worldsource::CompiledWorld& world)
    : fromSource_(true),
      shownName_(worldsource::shownSourceName(sourceName)),
      map_(world.map),
      names_(world.sectorNames) {}

std::string WorldNames::sectorName(int sector) const {
  if (!fromSource_ || sector < 1 || static_cast<size_t>(sector) > names_.size()) return "";
  return names_[static_cast<size_t>(sector) - 1];
}

std::string WorldNames::at(int line) const {
  if (!fromSource_ || line <= 0) return "";
  return " (" + shownName_ + ":" + std::to_string(line) + ")";
}

int WorldNames::sectorLine(int sector) const {
  if (sector < 1 || static_cast<size_t>(sector) > map_.sectorLines.size()) return 0;
  return map_.sectorLines[static_cast<size_t>(sector) - 1];
}

// Both numbers are 1-based: sector 3 wall 2 reads wallLines[2][1]. The sector is checked before
// its list is touched.
int WorldNames::wallLine(int sector, int wall) const {
  if (sector < 1 || static_cast<size_t>(sector) > map_.wallLines.size()) return 0;
  const std::vector<int>& lines = map_.wallLines[static_cast<size_t>(sector) - 1];
  if (wall < 1 || static_cast<size_t>(wall) > lines.size()) return 0;
  return lines[static_cast<size_t>(wall) - 1];
}

int WorldNames::viewerLine() const {
  return map_.viewerLine;
}

int WorldNames::vertexLine(int sector, double x, double y) const {
  if (sector < 1 || static_cast<size_t>(sector) > map_.vertices.size()) return 0;
  // The tolerance is needed because callers pass ends computed as m x + b from singles; the first
  // vertex close enough wins.
  for (const worldsource::SourceVertex& v : map_.vertices[static_cast<size_t>(sector) - 1])
    if (std::hypot(v.x - x, v.y - y) <= 0.01) return v.line;
  return 0;
}

std::string WorldNames::sectorShort(int sector) const {
  const std::string name = sectorName(sector);
  std::string out = "sector " + std::to_string(sector);
  if (!name.empty()) out += " \"" + name + "\"";
  return out;
}

std::string WorldNames::sector(int sector) const {
  return sectorShort(sector) + at(sectorLine(sector));
}

std::string WorldNames::wall(int sector, int wall) const {
  return sectorShort(sector) + " wall " + std::to_string(wall) + at(wallLine(sector, wall));
}

bool isSourcePath(const std::string& path) {
  return cli::endsWith(path, ".world");
}

WorldInput readWorldInput(const std::string& path) {
  WorldInput input;
  input.path = path;
  // "-" lacks the suffix, so standard input is always taken as a world file.
  if (!isSourcePath(path)) {
    input.bytes = cli::readInput(path, fileio::kAnyWorldFile);
    return input;
  }
  const std::vector<uint8_t> text = cli::readInput(path, fileio::kAnySource);
  try {
    input.compiled = worldsource::compileWorldSource(std::string(text.begin(), text.end()));
  } catch (const worldsource::SourceError& error) {
    throw cli::Failure(worldsource::describeError(path, error));
  }
  input.bytes = input.compiled->file;
  input.names = WorldNames(path, *input.compiled);
  return input;
}

}  // namespace torvel::worldinput
