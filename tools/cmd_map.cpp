// rvx map WORLD -o MAP [--view X,Y,ANGLE,SECTOR]: the floor plan of a world file as an RGB PNG.
//
// +x runs to the right and +y downward, so the map turns the same way as the
// view: facing along the arrow, what lies to the right on the map is on the
// right of the screen. Sectors are filled from their wall outlines (even-odd,
// row by row) in a colour ramp by stored floor height, from deep blue (lowest)
// to pale yellow (highest), with the legend of heights along the bottom and
// each sector's number at the middle of its walls. Solid walls are white,
// openings magenta; the viewer is a red arrow along its heading with its
// 90-degree field of view in orange.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"

namespace torvel::rvx {
namespace {

constexpr int kPlanSide = 760;  // pixels for the longer side of the world's extent
constexpr int kMargin = 20;
constexpr double kFarthest = 1.0e6;  // coordinates beyond this are not drawn
constexpr size_t kMostWalls = 200000;
constexpr size_t kMostFilledWalls = 5000;  // per sector

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kBackground{24, 24, 32};
constexpr Rgb kSolid{255, 255, 255};
constexpr Rgb kOpening{255, 60, 200};
constexpr Rgb kArrow{255, 40, 40};
constexpr Rgb kView{255, 170, 40};
constexpr Rgb kText{230, 230, 230};
constexpr Rgb kLabel{0, 0, 0};

class Image {
 public:
  Image(int width, int height)
      : width_(width), height_(height), rgb_(static_cast<size_t>(width) * height * 3) {
    fillRect(0, 0, width - 1, height - 1, kBackground);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  const uint8_t* data() const { return rgb_.data(); }

  void put(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  }
  void fillRect(int x1, int y1, int x2, int y2, Rgb c) {
    for (int y = std::max(y1, 0); y <= std::min(y2, height_ - 1); ++y)
      for (int x = std::max(x1, 0); x <= std::min(x2, width_ - 1); ++x) put(x, y, c);
  }
  // A line between two points in pixel coordinates, `thick` pixels wide.
  void line(double x1, double y1, double x2, double y2, Rgb c, int thick) {
    const double steps = std::ceil(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1)));
    if (!(steps <= 4.0 * (width_ + height_))) return;  // nothing sane to draw
    const int n = static_cast<int>(steps);
    for (int i = 0; i <= n; ++i) {
      const double f = n == 0 ? 0.0 : static_cast<double>(i) / n;
      const int x = static_cast<int>(std::floor(x1 + (x2 - x1) * f));
      const int y = static_cast<int>(std::floor(y1 + (y2 - y1) * f));
      for (int dy = 0; dy < thick; ++dy)
        for (int dx = 0; dx < thick; ++dx) put(x + dx - thick / 2, y + dy - thick / 2, c);
    }
  }
  // Digits and '-' in a 3x5 font, `scale` pixels per dot; returns the width.
  int text(int x, int y, const std::string& s, Rgb c, int scale) {
    static constexpr uint16_t kGlyphs[11] = {
        0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF, 0x01C0,
    };
    int at = x;
    for (char ch : s) {
      const int g = ch == '-' ? 10 : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
      if (g >= 0) {
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if (kGlyphs[g] >> (14 - row * 3 - col) & 1)
              fillRect(at + col * scale, y + row * scale, at + col * scale + scale - 1,
                       y + row * scale + scale - 1, c);
      }
      at += 4 * scale;
    }
    return at - x;
  }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgb_;
};

// Deep blue through teal and green to pale yellow, f in [0, 1].
Rgb ramp(double f) {
  const Rgb stops[] = {{30, 50, 140}, {30, 130, 150}, {70, 160, 70}, {235, 225, 120}};
  f = std::clamp(f, 0.0, 1.0) * 3.0;
  const int i = std::min(static_cast<int>(f), 2);
  const double t = f - i;
  auto mix = [t](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
  };
  return {mix(stops[i].r, stops[i + 1].r), mix(stops[i].g, stops[i + 1].g),
          mix(stops[i].b, stops[i + 1].b)};
}

struct Segment {
  double x1, y1, x2, y2;  // world units
  bool opening;
};

bool drawable(const worldfile::WallEnds& e) {
  for (double v : {e.x1, e.y1, e.x2, e.y2})
    if (!(std::fabs(v) <= kFarthest)) return false;
  return true;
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
};

Plan planOf(const worldfile::WorldFile& world, const std::optional<cli::View>& view,
            ViewerMark& viewer) {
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
      plan.minX = std::min({plan.minX, e.x1, e.x2});
      plan.maxX = std::max({plan.maxX, e.x1, e.x2});
      plan.minY = std::min({plan.minY, e.y1, e.y2});
      plan.maxY = std::max({plan.maxY, e.y1, e.y2});
    }
  }
  const double vx = view ? view->x : world.viewer.x;
  const double vy = view ? view->y : world.viewer.y;
  if (std::fabs(vx) <= kFarthest && std::fabs(vy) <= kFarthest) {
    viewer = {true, vx, vy, view ? view->angle : world.viewer.angle};
    plan.minX = std::min(plan.minX, vx - 10), plan.maxX = std::max(plan.maxX, vx + 10);
    plan.minY = std::min(plan.minY, vy - 10), plan.maxY = std::max(plan.maxY, vy + 10);
  }
  if (!(plan.minX <= plan.maxX))
    plan.minX = -100, plan.maxX = 100, plan.minY = -100, plan.maxY = 100;
  const double extent = std::max({plan.maxX - plan.minX, plan.maxY - plan.minY, 1.0});
  plan.scale = kPlanSide / extent;
  plan.width = static_cast<int>(std::ceil((plan.maxX - plan.minX) * plan.scale)) + 2 * kMargin;
  plan.height = static_cast<int>(std::ceil((plan.maxY - plan.minY) * plan.scale)) + 2 * kMargin;
  return plan;
}

// Colours by stored floor height, lowest first.
std::map<int16_t, Rgb> shadesOf(const worldfile::WorldFile& world) {
  std::map<int16_t, Rgb> shades;
  for (const worldfile::RawSector& s : world.sectors) shades[s.storedFloor] = {};
  size_t i = 0;
  for (auto& [height, colour] : shades)
    colour = ramp(shades.size() == 1 ? 0.5 : static_cast<double>(i++) / (shades.size() - 1));
  return shades;
}

// Sector fills, row by row (even-odd).
void fillSectors(Image& image, const Plan& plan, const worldfile::WorldFile& world,
                 const std::map<int16_t, Rgb>& shades) {
  std::vector<double> crossings;
  for (size_t s = 0; s < plan.sectors.size(); ++s) {
    const std::vector<Segment>& segs = plan.sectors[s];
    if (segs.empty() || segs.size() > kMostFilledWalls) continue;
    const Rgb colour = shades.at(world.sectors[s].storedFloor);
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
                       colour);
      }
    }
  }
}

// Walls, openings over solid walls so that a shared edge shows as an
// opening; then each sector's number at the middle of its walls' ends,
// smaller in small sectors and left out where even that does not fit.
void drawWallsAndNumbers(Image& image, const Plan& plan) {
  for (int pass = 0; pass < 2; ++pass)
    for (const std::vector<Segment>& segs : plan.sectors)
      for (const Segment& g : segs)
        if (g.opening == (pass == 1))
          image.line(plan.px(g.x1), plan.py(g.y1), plan.px(g.x2), plan.py(g.y2),
                     g.opening ? kOpening : kSolid, 2);
  for (size_t s = 0; s < plan.sectors.size() && s < 999; ++s) {
    if (plan.sectors[s].empty()) continue;
    double sx = 0, sy = 0;
    double x1 = INFINITY, x2 = -INFINITY, y1 = INFINITY, y2 = -INFINITY;
    for (const Segment& g : plan.sectors[s]) {
      sx += g.x1 + g.x2, sy += g.y1 + g.y2;
      x1 = std::min({x1, g.x1, g.x2}), x2 = std::max({x2, g.x1, g.x2});
      y1 = std::min({y1, g.y1, g.y2}), y2 = std::max({y2, g.y1, g.y2});
    }
    const double n = 2.0 * plan.sectors[s].size();
    const std::string label = std::to_string(s + 1);
    const double room = std::min((x2 - x1) * plan.scale, (y2 - y1) * plan.scale);
    const int dot = room >= 8.0 * label.size() + 8 ? 2 : room >= 4.0 * label.size() + 4 ? 1 : 0;
    if (dot == 0) continue;
    const int lx =
        static_cast<int>(plan.px(sx / n)) - 2 * dot * static_cast<int>(label.size()) + dot;
    const int ly = static_cast<int>(plan.py(sy / n)) - 5 * dot / 2;
    image.text(lx + 1, ly + 1, label, kLabel, dot);
    image.text(lx, ly, label, kText, dot);
  }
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

// The legend's layout: entries, entries a row and rows.
struct Legend {
  int entries, perRow, rows;
};

Legend legendOf(const std::map<int16_t, Rgb>& shades, int width) {
  Legend legend{};
  legend.entries = static_cast<int>(std::min<size_t>(shades.size(), 64));
  legend.perRow = std::max(1, (width - 2 * kMargin) / 70);
  legend.rows = (legend.entries + legend.perRow - 1) / legend.perRow;
  return legend;
}

// A swatch and the stored floor height of each shade.
void drawLegend(Image& image, const Plan& plan, const std::map<int16_t, Rgb>& shades,
                const Legend& legend) {
  int i = 0;
  for (const auto& [h, colour] : shades) {
    if (i >= legend.entries) break;
    const int lx = kMargin + (i % legend.perRow) * 70;
    const int ly = plan.height + 4 + (i / legend.perRow) * 18;
    image.fillRect(lx, ly, lx + 13, ly + 13, colour);
    image.text(lx + 18, ly + 2, std::to_string(h), kText, 2);
    ++i;
  }
}

}  // namespace

int cmdMap(int argc, char** argv) {
  const cli::Args args = cli::parseArgs(argc, argv, {"-o", "--view"});
  cli::expectPositional(args, "map", {"WORLD"});
  const std::string out = cli::required(args, "map", "-o", "MAP");
  if (!cli::isStream(out) && !cli::endsWith(out, ".png"))
    throw cli::UsageError("the map '" + out + "' must end in .png (or be \"-\")");
  ViewerMark viewer;
  std::optional<cli::View> view;
  if (args.has("--view")) view = cli::parseView(*args.get("--view"));
  cli::checkOutput(out, {args.positional[0]});
  const worldfile::WorldFile world = worldfile::readWorldFile(args.positional[0]);

  const Plan plan = planOf(world, view, viewer);
  const std::map<int16_t, Rgb> shades = shadesOf(world);
  const int width = std::max(plan.width, 200);
  const Legend legend = legendOf(shades, width);
  Image image(width, plan.height + legend.rows * 18 + 8);
  fillSectors(image, plan, world, shades);
  drawWallsAndNumbers(image, plan);
  drawViewer(image, plan, viewer);
  drawLegend(image, plan, shades, legend);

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
  return 0;
}

}  // namespace torvel::rvx
