/*
 * Compiles a plain-text plan of sectors, items and a viewer into the bytes of a world file. The
 * text is parsed into one Source, its polygons are checked alone and against each other, and edges
 * shared by two sectors become openings. The vertices are then moved to whole x and off edges
 * parallel to the y axis, and when something moved the same checks run again on the new shape
 * before the bytes are written. Edges refer to sectors by index, so the list of edges must stay in
 * step with the list of sectors, also when a ceiling record puts a sector in. A refusal is thrown
 * as a SourceError carrying a source line, which is why the records keep the line they came from.
 */
#include "tools/world_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "world/tables.h"
#include "world/world_format.h"
#include "world/world_model.h"

namespace torvel::worldsource {
namespace {

// Used as an inclusive bound, so a heading of 0 and one of kAngleSteps are both accepted.
constexpr int kMaxAngle = kAngleSteps;
// The item count is written as a signed 16-bit number, and 32767 is the largest it holds.
constexpr int kMaxItems = 32767;
// The next step, 41 x 800 = 32800, is already past 32767, the top of a signed 16-bit height.
constexpr int64_t kCeilingLimit = 32000;  // 800 x 40, the largest that does not wrap

// x is held as typed until fitToWorldFile replaces it with a whole number; line stays that of the
// typed vertex, so later messages still point at the source.
struct Vertex {
  double x = 0.0;
  double y = 0.0;
  int line = 0;
};

// The vertices are in typed order and the edge from the last back to the first is implied, so a
// sector has as many walls as vertices. Its place in Source::sectors plus 1 is its number in the
// world file.
struct Sector {
  std::string name;
  int16_t height = 0;
  int line = 0;
  std::vector<Vertex> vertices;
};

// Values carried through to the file as bit patterns, with no meaning attached here.
struct Item {
  uint16_t a[4] = {};
  uint32_t e = 0;
};

// The position is narrowed to float at once, so the test that the viewer stands inside its sector
// uses the very numbers that are written. The sector is kept by name because the viewer record may
// come before the sector it names.
struct ViewerRecord {
  float x = 0.0f;
  float y = 0.0f;
  int16_t angle = 0;
  std::string sectorName;
  int line = 0;
};

struct CeilingRecord {
  int16_t height = 0;  // the ceilingHeight asked for
  int line = 0;
};

// lastLine gives errors about something absent, such as no viewer record, a line to point at; it
// starts at 1 so that an empty text still has one.
struct Source {
  std::vector<Sector> sectors;
  std::vector<Item> items;
  std::optional<ViewerRecord> viewer;
  std::optional<CeilingRecord> ceiling;
  int lastLine = 1;
};

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// Nine significant digits at most and no trailing zeros: 1.50 reads as 1.5 and 64.0 as 64.
std::string formatNumber(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string formatPoint(double x, double y) {
  return "(" + formatNumber(x) + ", " + formatNumber(y) + ")";
}

std::string quoted(const std::string& name) {
  return "'" + name + "'";
}

// ---- Reading the text ----

std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// Looks at the first character alone, to tell a vertex line from an unknown record. A word like
// 12ab passes here and is refused by parseDecimal, which can say what is wrong with it.
bool looksNumeric(const std::string& word) {
  if (word.empty()) return false;
  char c = word[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

// Both bounds are inclusive. The digits are checked by hand first, because strtoll would stop
// quietly at the first bad character and read 12ab as 12.
int64_t parseWhole(const std::string& word, const std::string& what, int64_t lo, int64_t hi,
                   int line, const std::string& hint = "") {
  size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
  bool digits = i < word.size();
  for (size_t k = i; k < word.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(word[k]))) digits = false;
  if (!digits) throw SourceError(line, what + " must be a whole number" + hint + ", not " + word);
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  long long v = std::strtoll(word.c_str(), nullptr, 10);
  if (errno == ERANGE || v < lo || v > hi)
    throw SourceError(line, what + " must lie in " + std::to_string(lo) + " to " +
                                std::to_string(hi) + ", not " + word);
  return v;
}

double parseDecimal(const std::string& word, const std::string& what, double limit, int line) {
  // Plain decimal notation only: sign, digits, point, digits, exponent.
  size_t i = 0;
  // Moves the position past a run of digits and returns how many there were, so the caller can
  // tell an empty run from a full one.
  auto digitsFrom = [&](size_t& k) {
    size_t start = k;
    while (k < word.size() && std::isdigit(static_cast<unsigned char>(word[k]))) ++k;
    return k - start;
  };
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
  // Digits on both sides of the point are counted together: "5." and ".5" each have one and pass,
  // while "." has none and fails.
  size_t mantissa = digitsFrom(i);
  if (i < word.size() && word[i] == '.') {
    ++i;
    mantissa += digitsFrom(i);
  }
  bool ok = mantissa > 0;
  if (ok && i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
    ok = digitsFrom(i) > 0;
  }
  // Stopping before the end of the word means trailing text. This also refuses forms strtod would
  // take, such as 0x10, where the scan stops at the x, and inf or nan, which have no digits.
  if (!ok || i != word.size()) throw SourceError(line, what + " must be a number, not " + word);
  double v = std::strtod(word.c_str(), nullptr);
  // A number such as 1e999 overflows to infinity in strtod and is caught by the finite test.
  if (!std::isfinite(v) || std::fabs(v) > limit)
    throw SourceError(line, what + " must lie within -" + formatNumber(limit) + " to " +
                                formatNumber(limit) + ", not " + word);
  return v;
}

// Parentheses are not allowed in a name, so the "(ceiling)" sector that meetCeiling puts in cannot
// clash with a typed one.
bool validName(const std::string& word) {
  if (word.empty()) return false;
  if (!std::isalpha(static_cast<unsigned char>(word[0])) && word[0] != '_') return false;
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// The words must not be empty, since the message reads the first one; parseSource skips blank
// lines before it gets here.
void expectWords(const std::vector<std::string>& words, size_t count, const char* form, int line) {
  if (words.size() != count)
    throw SourceError(line, std::string(words[0] == "item" ? "an " : "a ") + words[0] +
                                " record is \"" + form + "\" (" + std::to_string(count) +
                                " words), this line has " + std::to_string(words.size()));
}

// Compares with the previous vertex only. A last vertex that repeats the first is left to
// checkPolygon, because here it is not yet known which vertex is the last.
void addVertex(Sector& sector, const Vertex& v) {
  if (static_cast<int>(sector.vertices.size()) == kMaxWalls)
    throw SourceError(v.line, "sector " + quoted(sector.name) + " has more than " +
                                  std::to_string(kMaxWalls) + " vertices: a sector holds at most " +
                                  std::to_string(kMaxWalls) + " walls");
  if (!sector.vertices.empty()) {
    const Vertex& last = sector.vertices.back();
    if (last.x == v.x && last.y == v.y)
      throw SourceError(v.line, "vertex " + formatPoint(v.x, v.y) +
                                    " repeats the one before it: the polygon is not closed");
  }
  sector.vertices.push_back(v);
}

// "ceiling H": H the ceilingHeight asked for, one the loader can derive.
CeilingRecord parseCeiling(const std::vector<std::string>& words, const Source& source,
                           int lineNumber) {
  expectWords(words, 2, "ceiling H", lineNumber);
  if (source.ceiling)
    throw SourceError(lineNumber, "a second ceiling record (the first is on line " +
                                      std::to_string(source.ceiling->line) + ")");
  // The range is checked before the step, so h fits 16 bits when it is stored. 2400 passes both
  // tests; 2500 is in range but is refused by the next one.
  const int64_t h = parseWhole(words[1], "the ceiling", 0, kCeilingLimit, lineNumber);
  if (h % worldformat::kCeilingScale != 0)
    throw SourceError(lineNumber,
                      "the ceiling is 800 times a floor height (the viewer's loader takes "
                      "it from the first positive one): 0, or 800 to 32000 in steps of "
                      "800, not " +
                          words[1]);
  return CeilingRecord{static_cast<int16_t>(h), lineNumber};
}

// One pass over the lines. A sector record opens a sector, the numeric lines after it add its
// vertices, and any other kind of record closes it, so a vertex after a viewer, ceiling or item
// line is refused.
Source parseSource(std::string_view text) {
  Source source;
  Sector* current = nullptr;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack its newline; pos then goes past the end and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++lineNumber;
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Set before blank and comment lines are skipped, so it counts them too.
    source.lastLine = lineNumber;
    // A # starts a comment anywhere in a line, not just at its beginning.
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) continue;
    const std::string& head = words[0];

    if (head == "sector") {
      expectWords(words, 3, "sector NAME HEIGHT", lineNumber);
      if (!validName(words[1]))
        throw SourceError(lineNumber,
                          "a sector name is a letter or _ followed by letters, "
                          "digits, _ or -, not " +
                              words[1]);
      for (const Sector& other : source.sectors)
        if (other.name == words[1])
          throw SourceError(lineNumber, "sector " + quoted(words[1]) +
                                            " is already defined on line " +
                                            std::to_string(other.line));
      if (static_cast<int>(source.sectors.size()) == kMaxSectors)
        throw SourceError(lineNumber, "more than " + std::to_string(kMaxSectors) +
                                          " sectors: a world holds at most " +
                                          std::to_string(kMaxSectors));
      Sector sector;
      sector.name = words[1];
      sector.line = lineNumber;
      sector.height =
          static_cast<int16_t>(parseWhole(words[2], "the floor height", -kHeightLimit, kHeightLimit,
                                          lineNumber, " (it is scaled by 200 and must not wrap)"));
      source.sectors.push_back(sector);
      // Growing the vector may move its sectors and leave an older pointer dangling. Sectors are
      // added only here, and the pointer is taken anew right after, so it stays good until the
      // next sector record.
      current = &source.sectors.back();
    } else if (head == "viewer") {
      expectWords(words, 5, "viewer X Y ANGLE SECTOR", lineNumber);
      if (source.viewer)
        throw SourceError(lineNumber, "a second viewer record (the first is on line " +
                                          std::to_string(source.viewer->line) + ")");
      ViewerRecord viewer;
      viewer.x = static_cast<float>(
          parseDecimal(words[1], "the viewer's x", kCoordinateLimit, lineNumber));
      viewer.y = static_cast<float>(
          parseDecimal(words[2], "the viewer's y", kCoordinateLimit, lineNumber));
      viewer.angle = static_cast<int16_t>(
          parseWhole(words[3], "the viewer's heading", 0, kMaxAngle, lineNumber));
      viewer.sectorName = words[4];
      viewer.line = lineNumber;
      source.viewer = viewer;
      current = nullptr;
    } else if (head == "ceiling") {
      source.ceiling = parseCeiling(words, source, lineNumber);
      current = nullptr;
    } else if (head == "item") {
      expectWords(words, 6, "item A B C D E", lineNumber);
      if (static_cast<int>(source.items.size()) == kMaxItems)
        throw SourceError(lineNumber, "more than " + std::to_string(kMaxItems) + " items");
      Item item;
      // The range spans the signed and the unsigned reading of 16 bits, so either may be typed: -1
      // and 65535 both store the bits 0xFFFF. Value 5 does the same with 32 bits.
      for (int k = 0; k < 4; ++k)
        item.a[k] = static_cast<uint16_t>(parseWhole(
            words[1 + k], "item value " + std::to_string(k + 1), -32768, 65535, lineNumber));
      item.e = static_cast<uint32_t>(
          parseWhole(words[5], "item value 5", -2147483648LL, 4294967295LL, lineNumber));
      source.items.push_back(item);
      current = nullptr;
    } else if (looksNumeric(head)) {
      if (!current)
        throw SourceError(lineNumber,
                          "a vertex outside a sector: vertices follow a "
                          "\"sector NAME HEIGHT\" record");
      if (words.size() != 2)
        throw SourceError(lineNumber, "a vertex is \"X Y\" (2 numbers), this line has " +
                                          std::to_string(words.size()) + " words");
      Vertex v;
      v.line = lineNumber;
      v.x = parseDecimal(words[0], "a vertex's x", kCoordinateLimit, lineNumber);
      v.y = parseDecimal(words[1], "a vertex's y", kCoordinateLimit, lineNumber);
      addVertex(*current, v);
    } else {
      throw SourceError(lineNumber, "unknown record \"" + head +
                                        "\": a line is a sector, a vertex (X Y), a viewer or "
                                        "an item");
    }
  }
  return source;
}

// ---- Plane geometry on the polygons ----

Point toPoint(const Vertex& v) {
  return Point{static_cast<double>(v.x), v.y};
}

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the way from
// o to a. For (0, 0), (1, 0), (0, 1) it is 1.
double cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double length(Point a, Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Which side of the line a-b the point p lies on: +1 left, -1 right, 0 on it
// (within a tolerance that is relative to the sizes involved).
int side(Point a, Point b, Point p) {
  double c = cross(a, b, p);
  // The cross product is the length of a-b times the distance of p from its line, so the length
  // has to be in the tolerance as well. With a-b 10 long and p 100 from a, the tolerance is 1e-6,
  // which is a distance of 1e-7 from the line.
  double tolerance = 1e-9 * length(a, b) * std::max(1.0, length(a, p));
  if (c > tolerance) return 1;
  if (c < -tolerance) return -1;
  return 0;
}

// p on the closed segment a-b.
bool onSegment(Point a, Point b, Point p) {
  // On the infinite line first, then within the box around the two ends. The box test alone would
  // accept points beside a slanted segment.
  if (side(a, b, p) != 0) return false;
  double eps = 1e-9 * std::max(1.0, length(a, b));
  return p.x >= std::min(a.x, b.x) - eps && p.x <= std::max(a.x, b.x) + eps &&
         p.y >= std::min(a.y, b.y) - eps && p.y <= std::max(a.y, b.y) + eps;
}

// The closed segments a-b and c-d have a point in common.
bool segmentsTouch(Point a, Point b, Point c, Point d) {
  int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  // Each segment has its ends strictly on opposite sides of the other. The tests that follow catch
  // what this misses: an end resting on the other segment, and segments that overlap along one
  // line.
  if (s1 * s2 < 0 && s3 * s4 < 0) return true;
  return onSegment(a, b, c) || onSegment(a, b, d) || onSegment(c, d, a) || onSegment(c, d, b);
}

// The open segments cross at one point inside both.
bool segmentsCrossProperly(Point a, Point b, Point c, Point d) {
  // An end lying on the other line gives a side of 0 and so a product of 0. Sectors that meet at a
  // corner or along a wall therefore do not count as crossing.
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// The shoelace sum: positive for a counterclockwise polygon with y upward, negative for a
// clockwise one. The square (0, 0), (4, 0), (4, 4), (0, 4) gives 32 / 2 = 16.
double signedArea(const std::vector<Vertex>& v) {
  double sum = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    Point a = toPoint(v[i]), b = toPoint(v[(i + 1) % v.size()]);
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2.0;
}

bool onBoundary(const std::vector<Vertex>& v, Point p) {
  for (size_t i = 0; i < v.size(); ++i)
    if (onSegment(toPoint(v[i]), toPoint(v[(i + 1) % v.size()]), p)) return true;
  return false;
}

// p strictly inside the polygon (not on its boundary).
bool strictlyInside(const std::vector<Vertex>& v, Point p) {
  // Settled first, because counting crossings gives no dependable answer for a point on an edge.
  if (onBoundary(v, p)) return false;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    Point a = toPoint(v[i]), b = toPoint(v[j]);
    // One end strictly above p and the other not. A vertex level with p is thus counted for the
    // right number of edges, and level edges are left out, which also keeps the division below
    // from dividing by zero.
    if ((a.y > p.y) != (b.y > p.y)) {
      double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// The line of the source that stands for edge k of a sector (from vertex k to
// k + 1): the vertex that completes it, or the last vertex for the closing edge.
int edgeLine(const Sector& s, size_t k) {
  return k + 1 < s.vertices.size() ? s.vertices[k + 1].line : s.vertices.back().line;
}

// Shows the coordinates as they stand now, so after fitToWorldFile the text gives the moved x and
// not the typed one.
std::string edgeText(const Sector& s, size_t k) {
  const Vertex& a = s.vertices[k];
  const Vertex& b = s.vertices[(k + 1) % s.vertices.size()];
  return "the edge " + formatPoint(a.x, a.y) + " to " + formatPoint(b.x, b.y);
}

// Makes sure of one simple closed outline with some area. signedArea and strictlyInside give
// meaningful answers only for such a polygon, so this runs before the sectors are compared. Each
// pair of edges is tested, which the limit on vertices keeps affordable.
void checkPolygon(const Sector& s) {
  const auto& v = s.vertices;
  size_t n = v.size();
  if (n < 3)
    throw SourceError(s.line, "sector " + quoted(s.name) + " has " + std::to_string(n) +
                                  " vertices: a closed polygon needs at least 3");
  const Vertex& first = v.front();
  const Vertex& last = v.back();
  if (first.x == last.x && first.y == last.y)
    throw SourceError(last.line, "the last vertex of sector " + quoted(s.name) +
                                     " repeats the first: the polygon closes by itself, leave "
                                     "it out");

  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      Point a = toPoint(v[i]), b = toPoint(v[(i + 1) % n]);
      Point c = toPoint(v[j]), d = toPoint(v[(j + 1) % n]);
      // The second case is the closing edge, which meets edge 0 at the first vertex. In a triangle
      // all pairs are adjacent.
      bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
      bool bad = false;
      if (adjacent) {
        // They share one vertex; they must not run back along each other.
        Point shared = j == i + 1 ? b : a;
        Point p = j == i + 1 ? a : b;
        Point q = j == i + 1 ? d : c;
        // On one line, the sign of the dot product tells straight on from folded back. From (0, 0)
        // to (5, 0), going on to (9, 0) gives -5 x 4 = -20 and is allowed, while turning back to
        // (2, 0) gives -5 x -3 = 15 and is refused.
        bad = side(shared, p, q) == 0 &&
              (p.x - shared.x) * (q.x - shared.x) + (p.y - shared.y) * (q.y - shared.y) > 0;
      } else {
        bad = segmentsTouch(a, b, c, d);
      }
      if (bad)
        throw SourceError(edgeLine(s, j), "sector " + quoted(s.name) + " crosses itself: " +
                                              edgeText(s, j) + " meets " + edgeText(s, i));
    }
  }
  if (std::fabs(signedArea(v)) < 1e-9)
    throw SourceError(s.line, "sector " + quoted(s.name) + " encloses no area");
}

// ---- Sectors together ----

struct Edge {
  int sector = 0;  // index into the sectors
  size_t index = 0;
  Point from, to;  // in the sector's order
  // The same two points for both sectors whichever way each one runs, so shared edges can be
  // matched by comparing lo with lo and hi with hi.
  Point lo, hi;    // ordered by x
  // A 0-based sector index, or -1 for a solid wall; writeWall adds 1, so a solid wall is stored as
  // 0.
  int neighbour = -1;
};

// Exact equality, with no tolerance: two sectors share a vertex only if both typed the same value.
// 1 and 1.0 are the same, 1 and 1.0000001 are not.
bool samePoint(Point a, Point b) {
  return a.x == b.x && a.y == b.y;
}

// Entry [s][k] is edge k of sector s, from vertex k to the next. edgeLine and the wall list of the
// file depend on this order. Edges hold copies of the points, so they must be collected again
// after vertices move.
std::vector<std::vector<Edge>> collectEdges(const std::vector<Sector>& sectors) {
  std::vector<std::vector<Edge>> all(sectors.size());
  for (size_t s = 0; s < sectors.size(); ++s) {
    const auto& v = sectors[s].vertices;
    for (size_t k = 0; k < v.size(); ++k) {
      Edge e;
      e.sector = static_cast<int>(s);
      e.index = k;
      e.from = toPoint(v[k]);
      e.to = toPoint(v[(k + 1) % v.size()]);
      // The tie on y gives edges parallel to the y axis a fixed lo and hi too; the typed plan may
      // still contain such edges.
      const bool forward = e.from.x < e.to.x || (e.from.x == e.to.x && e.from.y < e.to.y);
      e.lo = forward ? e.from : e.to;
      e.hi = forward ? e.to : e.from;
      all[s].push_back(e);
    }
  }
  return all;
}

// Takes each pair of sectors once, the later against the earlier, and records the opening on both
// edges. Edges that run along each other without being the same are refused, since a wall has room
// for one neighbour.
void linkSharedEdges(const std::vector<Sector>& sectors, std::vector<std::vector<Edge>>& edges) {
  std::vector<bool> clockwise(sectors.size());
  for (size_t s = 0; s < sectors.size(); ++s) clockwise[s] = signedArea(sectors[s].vertices) < 0;

  for (size_t s = 0; s < sectors.size(); ++s) {
    for (Edge& e : edges[s]) {
      for (size_t t = 0; t < s; ++t) {
        for (Edge& f : edges[t]) {
          const Sector& here = sectors[s];
          const Sector& there = sectors[t];
          int line = edgeLine(here, e.index);
          if (samePoint(e.lo, f.lo) && samePoint(e.hi, f.hi)) {
            // A third sector on the same edge shows up here: with A and B already joined, C
            // compared with A finds that A's edge has B as its neighbour.
            if (e.neighbour >= 0 || f.neighbour >= 0) {
              int other = e.neighbour >= 0 ? e.neighbour : f.neighbour;
              throw SourceError(line, edgeText(here, e.index) + " of sector " + quoted(here.name) +
                                          " is also an edge of sectors " + quoted(there.name) +
                                          " and " + quoted(sectors[other].name) +
                                          ": an opening joins exactly two sectors");
            }
            // Seen with both polygons turning the same way, a shared edge
            // runs in opposite directions when the sectors lie on its two
            // sides.
            bool sameDirection = samePoint(e.from, f.from);
            // Opposite winding turns the meaning of the directions round. Two counterclockwise
            // squares side by side run their common edge as (1, 0) to (1, 1) and (1, 1) to (1, 0),
            // which is right; if one is clockwise, both run it the same way and the flip corrects
            // for that.
            if (clockwise[s] != clockwise[t]) sameDirection = !sameDirection;
            if (sameDirection)
              throw SourceError(line, "sectors " + quoted(here.name) + " and " +
                                          quoted(there.name) + " lie on the same side of " +
                                          edgeText(here, e.index) + ": they overlap");
            e.neighbour = static_cast<int>(t);
            f.neighbour = static_cast<int>(s);
            // The same edge overlaps itself fully, so it must not reach the test for partial
            // overlap below.
            continue;
          }
          bool collinear = side(f.lo, f.hi, e.lo) == 0 && side(f.lo, f.hi, e.hi) == 0;
          // How far the two run together, along x (along y for edges
          // parallel to the y axis).
          const bool alongY = f.lo.x == f.hi.x;
          // Zero when the two only meet end to end, negative when they are apart. Along x, 0..10
          // and 10..20 give 0 and pass, while 0..10 and 4..20 give 6 and are refused.
          const double overlap =
              alongY ? std::min(std::max(e.lo.y, e.hi.y), std::max(f.lo.y, f.hi.y)) -
                           std::max(std::min(e.lo.y, e.hi.y), std::min(f.lo.y, f.hi.y))
                     : std::min(e.hi.x, f.hi.x) - std::max(e.lo.x, f.lo.x);
          if (collinear && overlap > 0)
            throw SourceError(line, edgeText(here, e.index) + " of sector " + quoted(here.name) +
                                        " runs along part of " + edgeText(there, f.index) +
                                        " of sector " + quoted(there.name) + " (line " +
                                        std::to_string(edgeLine(there, f.index)) +
                                        "): an opening needs the same two vertices in both "
                                        "sectors; split the edges where they part");
        }
      }
    }
  }
}

// Does some piece of a's boundary lie strictly inside b? a's edges are cut at
// b's vertices, and the middle of each piece is tested.
bool boundaryEntersInterior(const std::vector<Edge>& a, const Sector& b) {
  for (const Edge& e : a) {
    std::vector<double> cuts = {0.0, 1.0};
    double len2 =
        (e.to.x - e.from.x) * (e.to.x - e.from.x) + (e.to.y - e.from.y) * (e.to.y - e.from.y);
    for (const Vertex& v : b.vertices) {
      Point p = toPoint(v);
      if (!onSegment(e.from, e.to, p)) continue;
      // Where the vertex falls along the edge, 0 at its start and 1 at its end. len2 is not zero,
      // since neighbouring vertices that coincide were refused earlier.
      double t =
          ((p.x - e.from.x) * (e.to.x - e.from.x) + (p.y - e.from.y) * (e.to.y - e.from.y)) / len2;
      if (t > 0.0 && t < 1.0) cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());
    // An edge from (0, 0) to (10, 0) with a vertex of b at (4, 0) has cuts 0, 0.4 and 1, so the
    // points tested are x = 2 and x = 7. Testing only the middle of the whole edge could miss a
    // piece that dips inside.
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      double t = (cuts[k] + cuts[k + 1]) / 2.0;
      Point mid{e.from.x + t * (e.to.x - e.from.x), e.from.y + t * (e.to.y - e.from.y)};
      if (strictlyInside(b.vertices, mid)) return true;
    }
  }
  return false;
}

// Relies on linkSharedEdges having run: two sectors with the very same outline have no boundary
// inside each other and would pass here, but are refused there as lying on the same side.
void checkOverlaps(const std::vector<Sector>& sectors,
                   const std::vector<std::vector<Edge>>& edges) {
  for (size_t s = 0; s < sectors.size(); ++s) {
    for (size_t t = 0; t < s; ++t) {
      bool overlap = false;
      for (const Edge& e : edges[s])
        for (const Edge& f : edges[t])
          if (!overlap && segmentsCrossProperly(e.from, e.to, f.from, f.to)) overlap = true;
      // Asked both ways, because when one sector lies wholly within the other only the inner one's
      // boundary enters an interior.
      if (!overlap)
        overlap = boundaryEntersInterior(edges[s], sectors[t]) ||
                  boundaryEntersInterior(edges[t], sectors[s]);
      if (overlap)
        throw SourceError(sectors[s].line, "sector " + quoted(sectors[s].name) +
                                               " overlaps sector " + quoted(sectors[t].name) +
                                               " (line " + std::to_string(sectors[t].line) + ")");
    }
  }
}

// ---- Fitting the plan to the world file ----

// The world file needs whole x bounds and has no form for a wall parallel to
// the y axis. Each distinct vertex of the plan (the same typed coordinates in
// any number of sectors) is one point and moves once for everyone: first to
// the nearest whole x, then, in every run of points joined by edges parallel
// to the y axis, every second point (by y) by 1 toward +x.
struct PlanPoint {
  double x = 0.0, y = 0.0;  // as typed
  double nx = 0.0;          // where it goes
  int line = 0;             // the first line that wrote it
  bool shifted = false;     // moved off an edge parallel to the y axis
  std::vector<int> sectors;
};

// Disjoint sets of point indices, used to gather the points joined by edges parallel to the y axis
// into runs.
class PointSets {
 public:
  explicit PointSets(size_t n) : parent_(n) {
    for (size_t i = 0; i < n; ++i) parent_[i] = i;
  }
  // Points each visited entry at its grandparent on the way up, so later searches take shorter
  // paths.
  size_t find(size_t i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void unite(size_t a, size_t b) { parent_[find(a)] = find(b); }

 private:
  std::vector<size_t> parent_;
};

using EdgeIds = std::vector<std::pair<size_t, size_t>>;

// Moves every second point of each run of edges parallel to the y axis by 1,
// then, for any edge still parallel, its upper end again; true if none is left.
bool shiftOffVertical(std::vector<PlanPoint>& points, const EdgeIds& edges) {
  PointSets sets(points.size());
  for (const auto& [a, b] : edges)
    if (points[a].nx == points[b].nx) sets.unite(a, b);
  std::map<size_t, std::vector<size_t>> runs;
  for (size_t i = 0; i < points.size(); ++i) runs[sets.find(i)].push_back(i);
  for (auto& [root, run] : runs) {
    if (run.size() < 2) continue;
    // Ordering by y makes neighbours in the run take turns between staying and moving. Typed x
    // breaks ties, as points typed at different x may round to the same one.
    std::sort(run.begin(), run.end(), [&](size_t a, size_t b) {
      return points[a].y != points[b].y ? points[a].y < points[b].y : points[a].x < points[b].x;
    });
    // Starts at the second point, so the lowest stays. A run at x 10 with y 0, 5 and 9 becomes x
    // 10, 11 and 10, and neither of its two edges is parallel any more.
    for (size_t k = 1; k < run.size(); k += 2) {
      points[run[k]].nx += 1.0;
      points[run[k]].shifted = true;
    }
  }
  // A move can line a point up with another neighbour: one shifted from 10 to 11 may be joined to
  // a point already at 11. Each such edge has its upper end moved once more, and the number of
  // passes is capped because a move may again line up another edge.
  for (int pass = 0; pass < 4; ++pass) {
    bool left = false;
    for (const auto& [a, b] : edges) {
      if (points[a].nx != points[b].nx) continue;
      PlanPoint& upper = points[a].y > points[b].y ? points[a] : points[b];
      upper.nx += 1.0;
      upper.shifted = true;
      left = true;
    }
    if (!left) return true;
  }
  // The last pass may have cleared the remaining edges, so they are looked at once more before
  // giving up.
  for (const auto& [a, b] : edges)
    if (points[a].nx == points[b].nx) return false;
  return true;
}

// Changes the x of the vertices in place, leaves y alone, and returns the points that moved, in
// source order, for reporting. The sectors are written only after all checks have passed. Shared
// edges stay shared, since both sectors look up the same points.
std::vector<VertexMove> fitToWorldFile(std::vector<Sector>& sectors) {
  std::vector<PlanPoint> points;
  std::map<std::pair<double, double>, size_t> index;
  std::vector<std::vector<size_t>> ids(sectors.size());
  EdgeIds edges;
  for (size_t s = 0; s < sectors.size(); ++s) {
    for (const Vertex& v : sectors[s].vertices) {
      auto [it, fresh] = index.emplace(std::pair{v.x, v.y}, points.size());
      // Halves round away from zero: 2.5 goes to 3 and -2.5 to -3.
      if (fresh) points.push_back({v.x, v.y, std::round(v.x), v.line, false, {}});
      PlanPoint& p = points[it->second];
      // Sectors are visited in order, so looking at the last entry is enough to avoid listing one
      // twice. The numbers are 1-based.
      if (p.sectors.empty() || p.sectors.back() != static_cast<int>(s) + 1)
        p.sectors.push_back(static_cast<int>(s) + 1);
      ids[s].push_back(it->second);
    }
    for (size_t k = 0; k < ids[s].size(); ++k)
      edges.emplace_back(ids[s][k], ids[s][(k + 1) % ids[s].size()]);
  }
  if (!shiftOffVertical(points, edges)) {
    for (const auto& [a, b] : edges)
      if (points[a].nx == points[b].nx)
        throw SourceError(std::max(points[a].line, points[b].line),
                          "the edge from " + formatPoint(points[a].x, points[a].y) + " to " +
                              formatPoint(points[b].x, points[b].y) +
                              " stays parallel to the y axis however its ends are moved by 1 in "
                              "x; move one end by hand");
  }
  // Distinct vertices can land on one place: (4.6, 0) and (5.4, 0) both go to (5, 0). Merging them
  // would change the outline, so the plan is refused.
  std::map<std::pair<double, double>, size_t> placed;
  for (size_t i = 0; i < points.size(); ++i) {
    auto [it, fresh] = placed.emplace(std::pair{points[i].nx, points[i].y}, i);
    if (fresh) continue;
    const PlanPoint& a = points[it->second];
    const PlanPoint& b = points[i];
    throw SourceError(b.line, "the vertices " + formatPoint(a.x, a.y) + " (line " +
                                  std::to_string(a.line) + ") and " + formatPoint(b.x, b.y) +
                                  " both become " + formatPoint(b.nx, b.y) +
                                  " when moved to a whole x off edges parallel to the y axis; "
                                  "move one of them by hand");
  }
  for (size_t s = 0; s < sectors.size(); ++s)
    for (size_t k = 0; k < sectors[s].vertices.size(); ++k)
      sectors[s].vertices[k].x = points[ids[s][k]].nx;

  std::vector<VertexMove> moves;
  for (const PlanPoint& p : points) {
    if (p.nx == p.x) continue;
    // Tells from the typed x which reasons apply. A point typed at 9.6 that goes to 10 and then to
    // 11 gets both.
    const bool rounded = std::round(p.x) != p.x;
    std::string why = rounded ? "x must be whole" : "";
    if (p.shifted) why += std::string(rounded ? ", and " : "") + "an edge parallel to the y axis";
    moves.push_back({p.line, p.x, p.y, p.nx, p.y, p.sectors, why});
  }
  std::stable_sort(moves.begin(), moves.end(),
                   [](const VertexMove& a, const VertexMove& b) { return a.line < b.line; });
  return moves;
}

// ---- Writing the world file ----

struct Writer {
  // Grows in file order. Multi-byte values go out lowest byte first whatever the machine's own
  // order, so 0x1234 becomes the bytes 34 12.
  std::vector<uint8_t> bytes;

  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v & 0xFF));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    for (int k = 0; k < 4; ++k) u8(static_cast<uint8_t>((v >> (8 * k)) & 0xFF));
  }
  // The cast to unsigned keeps the two's complement bits, so -1 is written as FF FF.
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) {
    uint32_t bits;
    // Copies the bits of the float unchanged; a cast would convert the value to an integer
    // instead.
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// The wall of an edge: the line through its ends, bounded by their x.
void writeWall(Writer& out, const Edge& e) {
  // Needs x1 below x2, or the divisions fail. fitToWorldFile has removed edges parallel to the y
  // axis, and lo comes before hi. From (2, 3) to (6, 5) the slope is 2 / 4 = 0.5 and the intercept
  // (6 x 3 - 2 x 5) / 4 = 2.
  double x1 = e.lo.x, y1 = e.lo.y, x2 = e.hi.x, y2 = e.hi.y;
  float slope = static_cast<float>((y2 - y1) / (x2 - x1));
  float intercept = static_cast<float>((x2 * y1 - x1 * y2) / (x2 - x1));
  // x is whole by now, so the cast drops nothing.
  out.i32(static_cast<int32_t>(x1));              // xMin
  out.i32(static_cast<int32_t>(x2));              // xMax
  out.zeros(worldformat::kWallSpareAfterBounds);  // spares 2, 5, 1, 4, 3, 6
  out.f32(slope);
  out.f32(intercept);
  out.zeros(worldformat::kWallSpareAfterLine);  // spares 7 to 12
  out.i16(static_cast<int16_t>(e.neighbour + 1));
}

// Keeps the low 16 bits of the product, computed unsigned so that it cannot overflow as a signed
// number. 41 x 800 = 32800 comes out as -32736.
int16_t scaleWrapped(int16_t h, int factor) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint32_t>(h) * static_cast<uint32_t>(factor)));
}

// The polygons, their shared edges and that they do not overlap; returns
// the edges with their neighbours.
std::vector<std::vector<Edge>> checkPlan(const std::vector<Sector>& sectors) {
  // The order matters: linking uses the winding of the polygons and the overlap test their
  // insides, and both need simple outlines.
  for (const Sector& s : sectors) checkPolygon(s);
  auto edges = collectEdges(sectors);
  linkSharedEdges(sectors, edges);
  checkOverlaps(sectors, edges);
  return edges;
}

// The viewer's sector (0-based); refuses a viewer outside it.
int placeViewer(const std::vector<Sector>& sectors, const ViewerRecord& viewer,
                const std::string& after) {
  int viewerSector = -1;
  // parseSource refuses a repeated name, so at most one sector matches.
  for (size_t s = 0; s < sectors.size(); ++s)
    if (sectors[s].name == viewer.sectorName) viewerSector = static_cast<int>(s);
  if (viewerSector < 0)
    throw SourceError(viewer.line, "unknown sector " + quoted(viewer.sectorName));
  const Sector& home = sectors[viewerSector];
  if (!strictlyInside(home.vertices, Point{viewer.x, viewer.y}))
    throw SourceError(
        viewer.line,
        "the viewer at " + formatPoint(viewer.x, viewer.y) + " is not inside its sector " +
            quoted(home.name) +
            (onBoundary(home.vertices, Point{viewer.x, viewer.y}) ? " (it stands on a wall)" : "") +
            after);
  return viewerSector;
}

// A ceiling record: the viewer's loader sets ceilingHeight to 800 times the
// first positive stored floor, in file order. When the sectors do not give
// the height asked for, a sector with that floor and no walls goes in just
// before the first sector with a positive floor (at the end if none has one).
// Returns what was done, in a line.
std::string meetCeiling(Source& source, std::vector<std::vector<Edge>>& edges, int& viewerSector,
                        std::vector<VertexMove>& moves) {
  // The caller must have seen that there is a ceiling record.
  const CeilingRecord& asked = *source.ceiling;
  const std::string head = "ceiling " + std::to_string(asked.height) + ": ";
  // The index of the first sector with a positive floor, or the number of sectors when there is
  // none; as an insertion place the latter means the end.
  size_t first = source.sectors.size();
  for (size_t s = 0; s < source.sectors.size() && first == source.sectors.size(); ++s)
    if (source.sectors[s].height > 0) first = s;
  // Exact, because parseCeiling let only multiples through: 2400 gives a floor of 3.
  const int16_t wanted = static_cast<int16_t>(asked.height / worldformat::kCeilingScale);
  if (first < source.sectors.size() && source.sectors[first].height == wanted)
    return head + "the first positive floor, " + std::to_string(wanted) + " of sector " +
           std::to_string(first + 1) + " " + quoted(source.sectors[first].name) + ", gives it";
  // No floor can be put in to give 0, since a later positive one would still set the ceiling. It
  // holds only if no sector is above 0.
  if (asked.height == 0) {
    if (first == source.sectors.size()) return head + "no floor is above 0, so none sets it";
    const Sector& high = source.sectors[first];
    throw SourceError(asked.line, "a ceiling of 0 needs every floor at 0 or below, and sector " +
                                      quoted(high.name) + " (line " + std::to_string(high.line) +
                                      ") has " + std::to_string(high.height) +
                                      ": the first positive floor sets the ceiling");
  }
  if (static_cast<int>(source.sectors.size()) == kMaxSectors)
    throw SourceError(asked.line, "the ceiling needs a sector of its own, and the world has " +
                                      std::to_string(kMaxSectors) + " already");
  Sector setter;
  setter.name = "(ceiling)";
  setter.height = wanted;
  // Worded before the insertion, while first still names the sector that will be pushed back.
  const std::string placed =
      first < source.sectors.size()
          ? "put in before " + quoted(source.sectors[first].name) + " (line " +
                std::to_string(source.sectors[first].line) + "), which is now sector " +
                std::to_string(first + 2) +
                "; the sectors from it on are numbered one higher and take the next band of "
                "floor colours"
          : "put in after the last sector";
  source.sectors.insert(source.sectors.begin() + static_cast<std::ptrdiff_t>(first), setter);
  // An empty list of edges keeps edges[s] matched with sectors[s].
  edges.insert(edges.begin() + static_cast<std::ptrdiff_t>(first), std::vector<Edge>{});
  for (auto& list : edges)
    for (Edge& e : list) {
      // Edges hold 0-based indices, so those from first on go up by one. A neighbour of -1 is
      // below any index and stays.
      if (e.sector >= static_cast<int>(first)) ++e.sector;
      if (e.neighbour >= static_cast<int>(first)) ++e.neighbour;
    }
  if (viewerSector >= static_cast<int>(first)) ++viewerSector;
  for (VertexMove& m : moves)
    for (int& n : m.sectors)
      if (n > static_cast<int>(first)) ++n;
  return head + "sector " + std::to_string(first + 1) + ", of stored floor " +
         std::to_string(wanted) + " and no walls, sets it: " + placed;
}

const char* const kAfterMoves =
    " once its vertices are moved to whole x and off edges parallel "
    "to the y axis";

}  // namespace

// Throws SourceError at the first problem found. The plan is checked as typed before any vertex
// moves, so that ordinary mistakes are reported with the coordinates the user wrote.
CompiledWorld compileWorldSource(std::string_view text) {
  // A UTF-8 byte-order mark, as some editors write, is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Source source = parseSource(text);
  if (source.sectors.empty()) throw SourceError(source.lastLine, "the world has no sector");
  auto edges = checkPlan(source.sectors);
  if (!source.viewer) throw SourceError(source.lastLine, "the world has no viewer record");
  // Refers into source.viewer, which the later steps leave alone, so it stays valid while sectors
  // move or are added.
  const ViewerRecord& viewer = *source.viewer;
  int viewerSector = placeViewer(source.sectors, viewer, "");

  std::vector<VertexMove> moves = fitToWorldFile(source.sectors);
  if (!moves.empty()) {
    try {
      // Moving vertices by up to a unit or more can make outlines cross or overlap that did not
      // before. The edges also have to be rebuilt, as the old ones still hold the typed points.
      edges = checkPlan(source.sectors);
    } catch (const SourceError& error) {
      throw SourceError(error.line, error.reason +
                                        " (after vertices are moved to whole x and off edges "
                                        "parallel to the y axis)");
    }
    viewerSector = placeViewer(source.sectors, viewer, kAfterMoves);
  }
  std::string ceilingNote;
  // Comes after the last checkPlan, because the sector it adds has no vertices and checkPolygon
  // would refuse it.
  if (source.ceiling) ceilingNote = meetCeiling(source, edges, viewerSector, moves);

  CompiledWorld world;
  Writer out;
  for (size_t k = 0; k < worldformat::kMagicBytes; ++k)
    out.u8(static_cast<uint8_t>(worldformat::kMagic[k]));
  // Counted after meetCeiling, so a sector put in for the ceiling is included.
  out.i16(static_cast<int16_t>(source.sectors.size()));
  for (size_t s = 0; s < source.sectors.size(); ++s) {
    const Sector& sector = source.sectors[s];
    out.i16(sector.height);
    out.i16(static_cast<int16_t>(edges[s].size()));
    for (const Edge& e : edges[s]) {
      writeWall(out, e);
      // Counts walls, not pairs: one edge shared by two sectors adds 2.
      if (e.neighbour >= 0) ++world.openingCount;
    }
    world.wallCount += static_cast<int>(edges[s].size());
    // The loader's rule: a stored height above the current value sets it to
    // that height times 800, in 16 bits.
    if (sector.height > world.ceilingHeight) {
      // The comparison above sets a stored height against the scaled value. After a floor of 3
      // gives 2400, a later floor of 5 is not above it, so the first positive floor keeps the
      // ceiling.
      world.ceilingHeight = scaleWrapped(sector.height, worldformat::kCeilingScale);
      world.ceilingSector = static_cast<int>(s) + 1;
      world.ceilingStoredHeight = sector.height;
    }
    world.sectorNames.push_back(sector.name);
    world.map.sectorLines.push_back(sector.line);
    std::vector<int> wallLines;
    // Runs over the edges, so a sector put in for the ceiling gets an empty list; edgeLine reads
    // the last vertex and must not be called for it.
    for (size_t k = 0; k < edges[s].size(); ++k) wallLines.push_back(edgeLine(sector, k));
    world.map.wallLines.push_back(std::move(wallLines));
    std::vector<SourceVertex> vertices;
    // The positions are those after the moves, paired with the line where each vertex was typed.
    for (const Vertex& v : sector.vertices)
      vertices.push_back({static_cast<double>(v.x), v.y, v.line});
    world.map.vertices.push_back(std::move(vertices));
  }
  out.i16(static_cast<int16_t>(source.items.size()));
  for (const Item& item : source.items) {
    for (uint16_t a : item.a) out.u16(a);
    out.u32(item.e);
  }
  out.i16(viewer.angle);
  // Each coordinate goes out twice, in the order x, x, y, y.
  out.f32(viewer.x);
  out.f32(viewer.x);
  out.f32(viewer.y);
  out.f32(viewer.y);
  // Stored 1-based; meetCeiling has already raised the index if its sector went in at or before
  // the viewer's.
  out.i16(static_cast<int16_t>(viewerSector + 1));

  world.file = std::move(out.bytes);
  world.sectorCount = static_cast<int>(source.sectors.size());
  world.itemCount = static_cast<int>(source.items.size());
  world.viewerSector = viewerSector + 1;
  world.map.viewerLine = viewer.line;
  world.moves = std::move(moves);
  world.ceilingNote = std::move(ceilingNote);
  if (source.ceiling) world.map.ceilingLine = source.ceiling->line;
  return world;
}

std::string shownSourceName(const std::string& sourceName) {
  return sourceName == "-" ? std::string("standard input") : sourceName;
}

// Gives one line in the form name:line: reason, as in plan.txt:12: the world has no sector.
std::string describeError(const std::string& sourceName, const SourceError& error) {
  return shownSourceName(sourceName) + ":" + std::to_string(error.line) + ": " + error.reason;
}

}  // namespace torvel::worldsource
