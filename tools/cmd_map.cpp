// rvx map WORLD -o MAP: the floor plan of a world file or source as an RGB PNG.
//
// +x runs to the right and +y downward, so the map turns the same way as the
// view: facing along the arrow, what lies to the right on the map is on the
// right of the screen. Layers, bottom up: the sectors filled from their wall
// outlines (even-odd, row by row) in the colour the viewer gives each floor
// (palette entry 6 of the sector's band) or, with --colour height, in a ramp
// by stored floor height; a grid in world units with its numbers; solid walls
// thin and white, openings thick and magenta; a numbered ring at every
// problem that rvx check finds; each sector's name (from a source) or
// number; the path of a --trace; and the viewer as an arrow along its
// heading with its field of view. Below the plan a legend: the sectors' colours, the
// problems by number, the trace.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/map_draw.h"
#include "tools/map_trace.h"
#include "tools/palette_gen.h"
#include "tools/render_steps.h"
#include "tools/view_place.h"
#include "tools/world_file.h"
#include "tools/world_input.h"
#include "tools/world_lint.h"

namespace torvel::rvx {
namespace {

using mapdraw::Image;
using mapdraw::Rgb;

constexpr int kPlanSide = 760;  // pixels for the longer side of the world's extent
constexpr int kMargin = 20;
constexpr double kFarthest = 1.0e6;  // coordinates beyond this are not drawn
constexpr size_t kMostWalls = 200000;
constexpr size_t kMostFilledWalls = 5000;  // per sector
constexpr size_t kMostLegendProblems = 60;
constexpr int kGridSpacing = 50;  // pixels between grid lines, at least
constexpr int kSolidThickness = 2;
constexpr int kOpeningThickness = 5;
constexpr int kLineHeight = 11;  // of the legend's text

constexpr Rgb kBackground{24, 24, 32};
constexpr Rgb kGrid{210, 210, 230};
constexpr Rgb kSolid{255, 255, 255};
constexpr Rgb kOpening{255, 60, 200};
constexpr Rgb kArrow{255, 40, 40};
constexpr Rgb kView{255, 170, 40};
constexpr Rgb kText{230, 230, 230};
constexpr Rgb kShadow{0, 0, 0};
constexpr Rgb kTrace{60, 255, 255};
constexpr Rgb kProblem{255, 230, 0};

enum class Colouring : uint8_t { Floor, Height };

struct Segment {
  double x1, y1, x2, y2;  // world units
  bool opening;
};

bool drawable(const worldfile::WallEnds& e) {
  for (double v : {e.x1, e.y1, e.x2, e.y2})
    if (!(std::fabs(v) <= kFarthest)) return false;
  return true;
}

bool near(double x, double y) {
  return std::fabs(x) <= kFarthest && std::fabs(y) <= kFarthest;
}

struct ViewerMark {
  bool shown = false;
  double x = 0.0, y = 0.0;
  int angle = 0;
};

// The segments of every sector that can be drawn, and what the plan spans.
struct Plan {
  std::vector<std::vector<Segment>> sectors;
  size_t skipped = 0;
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  double scale = 1.0;
  int width = 0, height = 0;  // of the plan, without the legend
  double px(double x) const { return kMargin + (x - minX) * scale; }
  double py(double y) const { return kMargin + (y - minY) * scale; }
  void span(double x, double y, double pad) {
    minX = std::min(minX, x - pad), maxX = std::max(maxX, x + pad);
    minY = std::min(minY, y - pad), maxY = std::max(maxY, y + pad);
  }
};

// What the map shows beside the world's walls.
struct Marks {
  ViewerMark viewer;
  std::vector<worldlint::Problem> problems;
  std::optional<maptrace::Trace> trace;
};

Plan planOf(const worldfile::WorldFile& world, const Marks& marks) {
  Plan plan;
  plan.sectors.resize(world.sectors.size());
  size_t kept = 0;
  for (size_t s = 0; s < world.sectors.size(); ++s) {
    for (const worldfile::RawWall& wall : world.sectors[s].walls) {
      const worldfile::WallEnds e = worldfile::wallEnds(wall);
      if (wall.xMin > wall.xMax || !drawable(e) || kept >= kMostWalls) {
        ++plan.skipped;
        continue;
      }
      plan.sectors[s].push_back({e.x1, e.y1, e.x2, e.y2, wall.neighbour != 0});
      ++kept;
      plan.span(e.x1, e.y1, 0.0);
      plan.span(e.x2, e.y2, 0.0);
    }
  }
  if (marks.viewer.shown) plan.span(marks.viewer.x, marks.viewer.y, 10.0);
  if (marks.trace)
    for (const maptrace::Point& p : marks.trace->points)
      if (near(p.x, p.y)) plan.span(p.x, p.y, 0.0);
  for (const worldlint::Problem& p : marks.problems)
    if (p.placed && near(p.x, p.y)) plan.span(p.x, p.y, 0.0);
  if (!(plan.minX <= plan.maxX))
    plan.minX = -100, plan.maxX = 100, plan.minY = -100, plan.maxY = 100;
  const double extent = std::max({plan.maxX - plan.minX, plan.maxY - plan.minY, 1.0});
  plan.scale = kPlanSide / extent;
  plan.width = static_cast<int>(std::ceil((plan.maxX - plan.minX) * plan.scale)) + 2 * kMargin;
  plan.height = static_cast<int>(std::ceil((plan.maxY - plan.minY) * plan.scale)) + 2 * kMargin;
  return plan;
}

// Deep blue through teal and green to pale yellow, f in [0, 1].
Rgb ramp(double f) {
  const Rgb stops[] = {{30, 50, 140}, {30, 130, 150}, {70, 160, 70}, {235, 225, 120}};
  f = std::clamp(f, 0.0, 1.0) * 3.0;
  const int i = std::min(static_cast<int>(f), 2);
  return mapdraw::mix(stops[i], stops[i + 1], f - i);
}

// The colour of each sector, and the legend's entries that explain them.
struct Colours {
  std::vector<Rgb> sector;  // sector s is sector[s - 1]
  struct Entry {
    Rgb colour;
    std::string text;
  };
  std::vector<Entry> legend;
};

// Each sector's floor as the viewer paints it: entry 6 of the sector's band
// of the palette (the low 8 bits of 16 s + 6).
Colours floorColours(const worldfile::WorldFile& world, const worldinput::WorldNames& names,
                     const uint8_t palette[256][3]) {
  Colours colours;
  for (size_t s = 1; s <= world.sectors.size(); ++s) {
    const size_t entry = (s * palette::kBandSize + palette::kFloorEntry) & 0xFF;
    const Rgb c{palette[entry][0], palette[entry][1], palette[entry][2]};
    colours.sector.push_back(c);
    if (s > 64) continue;
    const std::string name = names.sectorName(static_cast<int>(s));
    colours.legend.push_back({c, std::to_string(s) + (name.empty() ? "" : " " + name) + ": floor " +
                                     std::to_string(world.sectors[s - 1].storedFloor)});
  }
  return colours;
}

// A ramp by stored floor height, lowest first.
Colours heightColours(const worldfile::WorldFile& world) {
  std::map<int16_t, Rgb> shades;
  for (const worldfile::RawSector& s : world.sectors) shades[s.storedFloor] = {};
  size_t i = 0;
  Colours colours;
  for (auto& [height, colour] : shades) {
    colour = ramp(shades.size() == 1 ? 0.5 : static_cast<double>(i++) / (shades.size() - 1));
    if (colours.legend.size() < 64)
      colours.legend.push_back({colour, "floor " + std::to_string(height)});
  }
  for (const worldfile::RawSector& s : world.sectors)
    colours.sector.push_back(shades[s.storedFloor]);
  return colours;
}

// Sector fills, row by row (even-odd).
void fillSectors(Image& image, const Plan& plan, const Colours& colours) {
  std::vector<double> crossings;
  for (size_t s = 0; s < plan.sectors.size(); ++s) {
    const std::vector<Segment>& segs = plan.sectors[s];
    if (segs.empty() || segs.size() > kMostFilledWalls) continue;
    for (int row = 0; row < plan.height; ++row) {
      const double yc = row + 0.5;
      crossings.clear();
      for (const Segment& g : segs) {
        const double y1 = plan.py(g.y1), y2 = plan.py(g.y2);
        if ((y1 > yc) == (y2 > yc)) continue;
        const double x1 = plan.px(g.x1), x2 = plan.px(g.x2);
        crossings.push_back(x1 + (yc - y1) * (x2 - x1) / (y2 - y1));
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const double a = std::max(crossings[i] - 0.5, -1.0);
        const double b = std::min(crossings[i + 1] - 0.5, static_cast<double>(image.width()));
        image.fillRect(static_cast<int>(std::ceil(a)), row, static_cast<int>(std::floor(b)), row,
                       colours.sector[s]);
      }
    }
  }
}

// The grid's step in world units: 1, 2 or 5 times a power of ten, the
// smallest that puts its lines kGridSpacing pixels apart or more.
double gridStep(double scale) {
  for (double power = 1e-3; power < 1e7; power *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (m * power * scale >= kGridSpacing) return m * power;
  return 1e7;
}

std::string gridNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v == 0.0 ? 0.0 : v);
  return text;
}

// Grid lines over the fills, blended so that the fills show through (the
// axes stronger), with their numbers: x along the top, y at the left.
void drawGrid(Image& image, const Plan& plan) {
  const double step = gridStep(plan.scale);
  const int left = kMargin / 2, right = plan.width - kMargin / 2;
  const int top = kMargin, bottom = plan.height - kMargin / 2;
  for (double k = std::ceil(plan.minX / step); k * step <= plan.maxX; k += 1.0) {
    const int x = static_cast<int>(std::floor(plan.px(k * step)));
    for (int y = top; y <= bottom; ++y) image.blend(x, y, kGrid, k == 0.0 ? 0.5 : 0.3);
    const std::string label = gridNumber(k * step);
    image.shadowedText(x - mapdraw::textWidth(label) / 2, 6, label, kText, kShadow);
  }
  for (double k = std::ceil(plan.minY / step); k * step <= plan.maxY; k += 1.0) {
    const int y = static_cast<int>(std::floor(plan.py(k * step)));
    for (int x = left; x <= right; ++x) image.blend(x, y, kGrid, k == 0.0 ? 0.5 : 0.3);
    image.shadowedText(left + 2, y + 3, gridNumber(k * step), kText, kShadow);
  }
}

// Walls, openings over solid walls so that a shared edge shows as an opening.
void drawWalls(Image& image, const Plan& plan) {
  for (int pass = 0; pass < 2; ++pass)
    for (const std::vector<Segment>& segs : plan.sectors)
      for (const Segment& g : segs)
        if (g.opening == (pass == 1))
          image.line(plan.px(g.x1), plan.py(g.y1), plan.px(g.x2), plan.py(g.y2),
                     g.opening ? kOpening : kSolid,
                     g.opening ? kOpeningThickness : kSolidThickness);
}

// Even-odd test of a point (world units) against a sector's segments.
bool insideSegments(const std::vector<Segment>& segs, double x, double y) {
  bool inside = false;
  for (const Segment& g : segs)
    if ((g.y1 > y) != (g.y2 > y) && x < g.x1 + (y - g.y1) * (g.x2 - g.x1) / (g.y2 - g.y1))
      inside = !inside;
  return inside;
}

// Where a sector's label goes (world units): the middle of its wall ends if
// that lies inside it, else the middle of the widest inside run of the row
// through that height; false when there is no such place.
bool labelPlace(const std::vector<Segment>& segs, double& x, double& y) {
  double sx = 0, sy = 0;
  for (const Segment& g : segs) sx += g.x1 + g.x2, sy += g.y1 + g.y2;
  x = sx / (2.0 * segs.size()), y = sy / (2.0 * segs.size());
  if (insideSegments(segs, x, y)) return true;
  std::vector<double> crossings;
  for (const Segment& g : segs)
    if ((g.y1 > y) != (g.y2 > y))
      crossings.push_back(g.x1 + (y - g.y1) * (g.x2 - g.x1) / (g.y2 - g.y1));
  std::sort(crossings.begin(), crossings.end());
  double widest = 0.0;
  for (size_t i = 0; i + 1 < crossings.size(); i += 2)
    if (crossings[i + 1] - crossings[i] > widest)
      widest = crossings[i + 1] - crossings[i], x = 0.5 * (crossings[i] + crossings[i + 1]);
  return widest > 0.0;
}

// Each sector's name (from a source) or number where it lies, left out of
// sectors too small to hold a letter.
void drawSectorLabels(Image& image, const Plan& plan, const worldinput::WorldNames& names) {
  for (size_t s = 0; s < plan.sectors.size() && s < 999; ++s) {
    const std::vector<Segment>& segs = plan.sectors[s];
    if (segs.empty()) continue;
    double x1 = INFINITY, x2 = -INFINITY, y1 = INFINITY, y2 = -INFINITY;
    for (const Segment& g : segs) {
      x1 = std::min({x1, g.x1, g.x2}), x2 = std::max({x2, g.x1, g.x2});
      y1 = std::min({y1, g.y1, g.y2}), y2 = std::max({y2, g.y1, g.y2});
    }
    if (std::min(x2 - x1, y2 - y1) * plan.scale < mapdraw::kGlyphHeight + 2) continue;
    double x = 0, y = 0;
    if (!labelPlace(segs, x, y)) continue;
    const std::string name = names.sectorName(static_cast<int>(s + 1));
    const std::string label = name.empty() ? std::to_string(s + 1) : name;
    image.shadowedText(static_cast<int>(plan.px(x)) - mapdraw::textWidth(label) / 2,
                       static_cast<int>(plan.py(y)) - mapdraw::kGlyphHeight / 2, label, kText,
                       kShadow);
  }
}

// The path of a trace: a line through its places, a disc at its start and a
// ring at its end.
void drawTrace(Image& image, const Plan& plan, const maptrace::Trace& trace) {
  const std::vector<maptrace::Point>& points = trace.points;
  for (size_t i = 1; i < points.size(); ++i)
    if (near(points[i - 1].x, points[i - 1].y) && near(points[i].x, points[i].y))
      image.line(plan.px(points[i - 1].x), plan.py(points[i - 1].y), plan.px(points[i].x),
                 plan.py(points[i].y), kTrace, 2);
  if (points.empty()) return;
  if (near(points.front().x, points.front().y))
    image.disc(plan.px(points.front().x), plan.py(points.front().y), 4.0, kTrace);
  if (near(points.back().x, points.back().y))
    image.ring(plan.px(points.back().x), plan.py(points.back().y), 6.0, 2, kTrace);
}

// The viewer: its field of view (160 steps either side) and heading.
void drawViewer(Image& image, const Plan& plan, const ViewerMark& viewer) {
  if (!viewer.shown) return;
  const double x = plan.px(viewer.x), y = plan.py(viewer.y);
  auto dir = [](int steps) {
    const double a = steps * 2.0 * 3.14159265358979323846 / 1280.0;
    return std::pair<double, double>{std::cos(a), std::sin(a)};
  };
  for (int side : {-160, 160}) {
    const auto [cx, cy] = dir(viewer.angle + side);
    image.line(x, y, x + 80 * cx, y + 80 * cy, kView, 1);
  }
  const auto [hx, hy] = dir(viewer.angle);
  image.line(x, y, x + 40 * hx, y + 40 * hy, kArrow, 2);
  for (int side : {-1, 1}) {
    const auto [bx, by] = dir(viewer.angle + 640 + side * 100);
    image.line(x + 40 * hx, y + 40 * hy, x + 40 * hx + 12 * bx, y + 40 * hy + 12 * by, kArrow, 2);
  }
  image.fillRect(static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(x) + 2,
                 static_cast<int>(y) + 2, kArrow);
}

// A ring at each place where problems lie, with their numbers beside it.
void drawProblemMarks(Image& image, const Plan& plan,
                      const std::vector<worldlint::Problem>& problems) {
  std::map<std::pair<int, int>, std::string> places;
  for (size_t i = 0; i < problems.size(); ++i) {
    const worldlint::Problem& p = problems[i];
    if (!p.placed || !near(p.x, p.y)) continue;
    const std::pair<int, int> at{static_cast<int>(std::floor(plan.px(p.x))),
                                 static_cast<int>(std::floor(plan.py(p.y)))};
    std::string& numbers = places[at];
    if (!numbers.empty()) numbers += ',';
    numbers += std::to_string(i + 1);
  }
  for (const auto& [at, numbers] : places) {
    const double x = at.first + 0.5, y = at.second + 0.5;
    image.ring(x, y, 9.0, 4, kShadow);
    image.ring(x, y, 8.0, 2, kProblem);
    image.shadowedText(at.first + 10, at.second - 14, numbers, kProblem, kShadow);
  }
}

// The legend below the plan: the colours' entries in columns, then a line
// for each problem (numbered as on the plan) and one for the trace.
struct Legend {
  bool problems = false, trace = false;  // in the key
  std::vector<Colours::Entry> entries;
  int columnWidth = 0, perRow = 1, rows = 0;
  std::vector<std::string> lines;
  int height() const {
    return (rows + 1) * (kLineHeight + 3) + static_cast<int>(lines.size()) * kLineHeight + 12;
  }
};

Legend legendOf(const Colours& colours, const Marks& marks, const std::string& traceName,
                int width) {
  Legend legend;
  legend.problems = !marks.problems.empty();
  legend.trace = marks.trace.has_value();
  legend.entries = colours.legend;
  for (const Colours::Entry& e : legend.entries)
    legend.columnWidth = std::max(legend.columnWidth, 16 + mapdraw::textWidth(e.text) + 12);
  legend.perRow = std::max(1, (width - 2 * kMargin) / std::max(legend.columnWidth, 1));
  legend.rows = (static_cast<int>(legend.entries.size()) + legend.perRow - 1) / legend.perRow;
  const size_t columns = static_cast<size_t>((width - 2 * kMargin) / mapdraw::kGlyphAdvance);
  const std::vector<worldlint::Problem>& problems = marks.problems;
  for (size_t i = 0; i < problems.size() && i < kMostLegendProblems; ++i) {
    const std::string mark = problems[i].placed ? "" : " (not marked)";
    for (const std::string& line :
         mapdraw::wrapText(std::to_string(i + 1) + " " + problems[i].text + mark, columns, 4))
      legend.lines.push_back(line);
  }
  if (problems.size() > kMostLegendProblems)
    legend.lines.push_back("and " + std::to_string(problems.size() - kMostLegendProblems) +
                           " more problems (rvx check lists them all)");
  if (marks.trace) {
    const maptrace::Trace& t = *marks.trace;
    legend.lines.push_back("trace: " + traceName + ", " + (t.walk ? "a walk of " : "a play of ") +
                           std::to_string(t.positions) + (t.walk ? " places" : " passes"));
  }
  return legend;
}

// The key to the marks, in a row: a sample of each and its name, and the
// grid's step.
void drawKey(Image& image, const Plan& plan, const Legend& legend) {
  int x = kMargin;
  const int y = plan.height + 4;
  const double mid = y + 5.0;
  auto name = [&](const std::string& text) {
    x += 20 + image.text(x + 20, y + 2, text, kText) + 12;
  };
  image.line(x, mid, x + 15, mid, kSolid, kSolidThickness);
  name("wall");
  image.line(x, mid, x + 15, mid, kOpening, kOpeningThickness);
  name("opening");
  image.line(x, mid, x + 15, mid, kArrow, 2);
  image.line(x + 15, mid, x + 10, mid - 4, kArrow, 2);
  image.line(x + 15, mid, x + 10, mid + 4, kArrow, 2);
  name("viewer");
  if (legend.problems) {
    image.ring(x + 8, mid + 0.5, 6.0, 2, kProblem);
    name("problem");
  }
  if (legend.trace) {
    image.line(x, mid, x + 15, mid, kTrace, 2);
    name("trace");
  }
  char grid[64];
  std::snprintf(grid, sizeof grid, "grid every %s units", gridNumber(gridStep(plan.scale)).c_str());
  image.text(x, y + 2, grid, kText);
}

void drawLegend(Image& image, const Plan& plan, const Legend& legend) {
  drawKey(image, plan, legend);
  int i = 0;
  for (const Colours::Entry& e : legend.entries) {
    const int lx = kMargin + (i % legend.perRow) * legend.columnWidth;
    const int ly = plan.height + 4 + (i / legend.perRow + 1) * (kLineHeight + 3);
    image.fillRect(lx, ly, lx + 11, ly + 10, e.colour);
    image.text(lx + 16, ly + 2, e.text, kText);
    ++i;
  }
  int y = plan.height + 4 + (legend.rows + 1) * (kLineHeight + 3) + 4;
  for (const std::string& line : legend.lines) {
    image.text(kMargin, y, line, line.rfind("trace:", 0) == 0 ? kTrace : kProblem);
    y += kLineHeight;
  }
}

// The colours of the palette for the floors: --palette, else grad.pal of
// the current folder, else the palette rvx palette writes.
std::string floorPalette(const std::optional<std::string>& path, uint8_t out[256][3]) {
  const std::string used = cli::pngPalette(path, out, path ? stderr : nullptr);
  if (!used.empty()) return used;
  const palette::Palette scheme = palette::makeGradientPalette();
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) out[i][c] = expandComponent(scheme[static_cast<size_t>(i) * 3 + c]);
  return used;
}

// The trace of --trace: a walk from the map's viewer, or a play script
// replayed in the current folder (whose world, it warns, may be another).
maptrace::Trace traceOf(const std::string& path, const worldinput::WorldInput& input,
                        const std::optional<cli::View>& view) {
  const std::vector<uint8_t> bytes = cli::readInput(path, fileio::kAnyScript);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string shown = cli::shownInput(path);
  if (maptrace::isWalk(text)) {
    auto model = std::make_unique<WorldModel>();
    maptrace::loadModel(input.bytes, input.path, *model);
    if (view) cli::applyView(*model, *view);
    return maptrace::walkTrace(text, shown, *model);
  }
  // The program would create a data file it misses: the trace leaves the
  // folder as it is.
  for (const char* name : {"tsunami.rvx", "grad.pal"}) {
    struct stat info {};
    if (::stat(name, &info) != 0 && errno == ENOENT)
      throw cli::Failure(fileio::quotedInput(path) +
                         " is a play script, replayed in the current folder, which has no " + name +
                         " (the program would create it); trace it where its world is");
  }
  std::vector<uint8_t> played;
  std::string error;
  if (!fileio::readWholeFile("tsunami.rvx", fileio::kAnyWorldFile, played, error) ||
      played != input.bytes)
    std::fprintf(stderr,
                 "rvx: warning: %s plays the tsunami.rvx of the current folder, which is not %s: "
                 "the trace is of that world\n",
                 fileio::quotedInput(path).c_str(), fileio::quotedInput(input.path).c_str());
  return maptrace::playTrace(text, shown);
}

}  // namespace

int cmdMap(int argc, char** argv) {
  const cli::Args args =
      cli::parseArgs(argc, argv, {"-o", "--view", "--colour", "--palette", "--trace"});
  cli::expectPositional(args, "map", {"WORLD"});
  const std::string out = cli::required(args, "map", "-o", "MAP");
  if (!cli::isStream(out) && !cli::endsWith(out, ".png"))
    throw cli::UsageError("the map '" + out + "' must end in .png (or be \"-\")");
  Colouring colouring = Colouring::Floor;
  if (const auto c = args.get("--colour")) {
    if (*c == "height")
      colouring = Colouring::Height;
    else if (*c != "floor")
      throw cli::UsageError("--colour is floor or height, not \"" + *c + "\"");
  }
  std::optional<cli::View> view;
  if (args.has("--view")) view = cli::parseView(*args.get("--view"));
  if (args.positional[0] == "-" && args.get("--trace") == std::optional<std::string>("-"))
    throw cli::UsageError("WORLD and --trace cannot both be standard input");
  std::vector<std::string> inputs = {args.positional[0]};
  for (const char* option : {"--palette", "--trace"})
    if (const auto path = args.get(option)) inputs.push_back(*path);
  cli::checkOutput(out, inputs);

  const worldinput::WorldInput input = worldinput::readWorldInput(args.positional[0]);
  const worldfile::WorldFile world = worldfile::parseWorldBytes(input.bytes);
  Marks marks;
  marks.problems = worldlint::findProblems(world, input.names);
  const double vx = view ? view->x : world.viewer.x;
  const double vy = view ? view->y : world.viewer.y;
  if (near(vx, vy)) marks.viewer = {true, vx, vy, view ? view->angle : world.viewer.angle};
  if (view && worldfile::loaderRefusals(world).empty()) {  // as render and walk warn
    auto model = std::make_unique<WorldModel>();
    maptrace::loadModel(input.bytes, input.path, *model);
    const std::string warning = viewplace::viewWarning(
        *model, *view, input.compiled ? input.compiled->sectorNames : std::vector<std::string>{});
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  }
  if (const auto trace = args.get("--trace")) marks.trace = traceOf(*trace, input, view);

  uint8_t palette[256][3] = {};
  if (colouring == Colouring::Floor) {
    const std::string used = floorPalette(args.get("--palette"), palette);
    if (!used.empty() && !args.has("--palette")) cli::checkOutput(out, {used});
  }
  const Colours colours = colouring == Colouring::Floor ? floorColours(world, input.names, palette)
                                                        : heightColours(world);
  const Plan plan = planOf(world, marks);
  const int width = std::max(plan.width, 200);
  const Legend legend = legendOf(
      colours, marks, args.has("--trace") ? cli::shownInput(*args.get("--trace")) : "", width);
  Image image(width, plan.height + legend.height(), kBackground);
  fillSectors(image, plan, colours);
  drawGrid(image, plan);
  drawWalls(image, plan);
  drawProblemMarks(image, plan, marks.problems);
  drawSectorLabels(image, plan, input.names);
  if (marks.trace) drawTrace(image, plan, *marks.trace);
  drawViewer(image, plan, marks.viewer);
  drawLegend(image, plan, legend);

  cli::OutputFile file(out);
  std::string error;
  if (!writeRgbPng(file.output(), image.data(), image.width(), image.height(), &error))
    throw cli::Failure(error);
  file.commit();
  std::FILE* report = cli::reportStream(out);
  std::fprintf(report,
               "%s: %dx%d pixels, %.4g pixels a unit, x %.7g to %.7g right, y %.7g to %.7g down\n",
               cli::shownOutput(out).c_str(), image.width(), image.height(), plan.scale, plan.minX,
               plan.maxX, plan.minY, plan.maxY);
  if (plan.skipped > 0)
    std::fprintf(report, "%zu wall%s could not be drawn\n", plan.skipped,
                 plan.skipped == 1 ? "" : "s");
  if (!marks.problems.empty()) {
    size_t placed = 0;
    for (const worldlint::Problem& p : marks.problems) placed += p.placed;
    std::fprintf(report, "%zu problem%s listed below the plan, %zu marked on it\n",
                 marks.problems.size(), marks.problems.size() == 1 ? "" : "s", placed);
  }
  return 0;
}

}  // namespace torvel::rvx
