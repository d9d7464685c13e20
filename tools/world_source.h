// The world source: a small text format for writing worlds by hand, and its
// compiler into the binary world file that the viewer loads.
//
// One record per line; '#' starts a comment that runs to the end of the line.
// A UTF-8 byte-order mark at the very start is skipped.
//
//   sector NAME HEIGHT     starts a sector: its stored floor height (-163 to 163)
//   X Y                    a vertex of the sector begun last (reals)
//   viewer X Y ANGLE NAME  the viewer's start: position, heading, sector
//   item A B C D E         an item record: four 16-bit values and one 32-bit value
//   ceiling H              the ceilingHeight the world should have (0, or 800 to
//                          32000 in steps of 800)
//
// A sector's vertices, in order, make its polygon; the last joins the first.
// Each edge becomes one wall. An edge that two sectors both have (the same two
// vertices, in either order) is an opening in both, each naming the other.
//
// The world file needs whole x bounds and has no form for a wall parallel to
// the y axis. The compiler moves vertices to make the plan fit: each vertex to
// the nearest whole x, then, along each run of edges parallel to the y axis,
// every second vertex by 1 toward +x. A vertex that several sectors share is
// one vertex and moves once for all of them, so their shared edges stay shared.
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

// Where the numbered things of the world file stand in the source: lines are
// 1-based, 0 where there is no line (a sector the compiler put in).
struct SourceVertex {
  double x = 0.0, y = 0.0;  // where it stands in the world file (after any move)
  int line = 0;
};
struct SourceMap {
  std::vector<int> sectorLines;                     // sector n is sectorLines[n - 1]
  std::vector<std::vector<SourceVertex>> vertices;  // sector n's: vertices[n - 1], in order
  std::vector<std::vector<int>> wallLines;          // wall w of sector n: wallLines[n - 1][w - 1]
  int viewerLine = 0;
  int ceilingLine = 0;  // the ceiling record, 0 if there is none
};

// A vertex the compiler moved to fit the world file.
struct VertexMove {
  int line = 0;  // the first line that wrote the vertex
  double fromX = 0.0, fromY = 0.0;
  double toX = 0.0, toY = 0.0;
  std::vector<int> sectors;  // the sectors (1-based) that have the vertex
  std::string why;           // "x must be whole", "an edge parallel to the y axis"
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
  SourceMap map;
  std::vector<VertexMove> moves;  // in the order of their lines
  // How a ceiling record was met, one line ("ceiling 2400: ..."); empty
  // without one.
  std::string ceilingNote;
};

// Compiles a world source. Throws SourceError for anything the world file
// cannot hold or the viewer cannot use.
CompiledWorld compileWorldSource(std::string_view text);

// "NAME:LINE: reason" ("standard input" for the NAME "-"), the form in which
// rvx build reports a refusal after its "rvx: ".
std::string describeError(const std::string& sourceName, const SourceError& error);

// A source's name as messages show it: "standard input" for "-".
std::string shownSourceName(const std::string& sourceName);

}  // namespace torvel::worldsource
