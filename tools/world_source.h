// The world source: a small text format for writing worlds by hand, and its
// compiler into the binary world file that the viewer loads.
//
// One record per line; '#' starts a comment that runs to the end of the line.
// A UTF-8 byte-order mark at the very start is skipped.
//
//   sector NAME HEIGHT     starts a sector: its stored floor height (-163 to 163)
//   X Y                    a vertex of the sector begun last (X whole, Y real)
//   viewer X Y ANGLE NAME  the viewer's start: position, heading, sector
//   item A B C D E         an item record: four 16-bit values and one 32-bit value
//
// A sector's vertices, in order, make its polygon; the last joins the first.
// Each edge becomes one wall. An edge that two sectors both have (the same two
// vertices, in either order) is an opening in both, each naming the other.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvel::worldsource {

// Coordinates must lie within +-kCoordinateLimit.
constexpr double kCoordinateLimit = 30000.0;
constexpr int kHeightLimit = 163;

// A source the compiler refuses: the line the problem is on (1-based; the last
// line for what is missing at the end) and the reason.
struct SourceError : std::runtime_error {
  SourceError(int lineNumber, const std::string& why)
      : std::runtime_error(why), line(lineNumber), reason(why) {}
  int line;
  std::string reason;
};

struct CompiledWorld {
  std::vector<uint8_t> file;        // the world file, byte for byte
  int16_t ceilingHeight = 0;        // what the loader will derive
  int ceilingSector = 0;            // the sector whose height set it last (0: none did)
  int16_t ceilingStoredHeight = 0;  // that sector's stored floor height
  int sectorCount = 0;
  int wallCount = 0;     // walls of all sectors
  int openingCount = 0;  // walls that name a neighbour (each opening counts twice)
  int itemCount = 0;
  int viewerSector = 0;
  std::vector<std::string> sectorNames;  // sector n is sectorNames[n - 1]
};

// Compiles a world source. Throws SourceError for anything the world file
// cannot hold or the viewer cannot use.
CompiledWorld compileWorldSource(std::string_view text);

// "NAME:LINE: reason" ("standard input" for the NAME "-"), the form in which
// rvx build reports a refusal after its "rvx: ".
std::string describeError(const std::string& sourceName, const SourceError& error);

}  // namespace torvel::worldsource
