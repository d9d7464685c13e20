// The checks of rvx check. Every problem's text starts with where it is
// ("sector 3 wall 2: ..."), and the problems come in file order.
//
// Corner gaps. Each wall is the part of its line y = m x + b between two whole
// x bounds, and the caster accepts a crossing only inside those bounds. Where
// two walls meet at x = X0, their single-precision lines give slightly
// different y values at X0, so the two segments need not touch: between their
// ends there is a sliver that a ray can pass through if its computed crossings
// with both lines fall outside both walls' bounds. The check looks for such a
// ray among the ones the caster really casts: for every ray angle's slope it
// takes the ray lines (single-precision intercepts) that pass strictly between
// the two ends at X0, and asks whether one of them has both rounded crossings
// on the far side of X0 for both walls, coming from inside the sector. The
// rounded crossing moves monotonically with the intercept, so the lines where
// each wall misses form one run of intercepts, found by bisection.
#include "tools/world_lint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/view_place.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel::worldlint {
namespace {

using worldfile::RawSector;
using worldfile::RawWall;
using worldfile::showReal;
using worldfile::WallEnds;
using worldfile::wallEnds;
using worldfile::WorldFile;
using worldinput::WorldNames;

constexpr size_t kLintedWalls = 1000;

std::string n(long long v) {
  return std::to_string(v);
}

std::string point(double x, double y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.7g, %.7g)", x, y);
  return buf;
}

bool usable(const RawWall& w) {
  return std::isfinite(w.slope) && std::isfinite(w.intercept) && w.xMin <= w.xMax;
}

// How far apart two computed points of walls that ought to meet may lie: a
// hundredth of a unit, plus the rounding that storing m and b as singles
// brings into m x + b.
double slack(const RawWall& w, double x) {
  const double e = std::ldexp(1.0, -23);
  return (std::fabs(static_cast<double>(w.slope) * x) + std::fabs(w.intercept)) * e;
}

double lineY(const RawWall& w, double x) {
  return static_cast<double>(w.slope) * x + static_cast<double>(w.intercept);
}

// One end of a wall segment.
struct End {
  int32_t x;
  double y;
  size_t wall;  // index into the sector's walls
  bool isMax;   // the xMax end (the wall lies toward smaller x)
  double slack;
};

// Singles in their order on the number line, as integers (-0 and +0 alike).
int64_t ordered(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return (u & 0x80000000u) ? -static_cast<int64_t>(u & 0x7fffffffu) : static_cast<int64_t>(u);
}
float fromOrdered(int64_t k) {
  const uint32_t u = k < 0 ? (static_cast<uint32_t>(-k) | 0x80000000u) : static_cast<uint32_t>(k);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

struct Range {
  int64_t lo = 1;
  int64_t hi = 0;  // empty when lo > hi
  bool empty() const { return lo > hi; }
};

// The run of [lo, hi] where a predicate that is monotone along it holds.
template <typename Pred>
Range runWhere(int64_t lo, int64_t hi, Pred holds) {
  const bool atLo = holds(lo);
  const bool atHi = holds(hi);
  if (atLo && atHi) return {lo, hi};
  if (!atLo && !atHi) return {};
  int64_t a = lo, b = hi;  // holds(a) == atLo, holds(b) == atHi
  while (b - a > 1) {
    const int64_t mid = a + (b - a) / 2;
    (holds(mid) == atLo ? a : b) = mid;
  }
  return atLo ? Range{lo, a} : Range{b, hi};
}

struct Vec {
  double x, y;
};
double cross(Vec a, Vec b) {
  return a.x * b.y - a.y * b.x;
}

class CornerTester {
 public:
  explicit CornerTester(const AngleTables& tables) : tables_(tables) {}

  // Returns the first ray angle that slips between the walls at the shared
  // end, or 0 if none does.
  int gapAngle(const RawSector& sector, const End& endA, const End& endB) const {
    const RawWall& a = sector.walls[endA.wall];
    const RawWall& b = sector.walls[endB.wall];
    const double x0 = endA.x;
    const double yA = lineY(a, x0);
    const double yB = lineY(b, x0);
    if (!(yA != yB)) return 0;  // the segments touch: no sliver
    const double yLo = std::min(yA, yB);
    const double yHi = std::max(yA, yB);

    // Which rays come from inside: those arriving at the corner from within
    // its inner angle.
    const Vec v{x0, 0.5 * (yA + yB)};
    const WallEnds ea = wallEnds(a);
    const WallEnds eb = wallEnds(b);
    const Vec ua = endA.isMax ? Vec{ea.x1 - v.x, ea.y1 - v.y} : Vec{ea.x2 - v.x, ea.y2 - v.y};
    const Vec ub = endB.isMax ? Vec{eb.x1 - v.x, eb.y1 - v.y} : Vec{eb.x2 - v.x, eb.y2 - v.y};
    const double la = std::hypot(ua.x, ua.y);
    const double lb = std::hypot(ub.x, ub.y);
    if (!(la > 0.0) || !(lb > 0.0) || !std::isfinite(la) || !std::isfinite(lb)) return 0;
    const Vec na{ua.x / la, ua.y / la};
    const Vec nb{ub.x / lb, ub.y / lb};
    const double probe = 0.25 * std::min({la, lb, 4.0});
    const double turn = cross(na, nb);
    bool straight = false;
    Vec inward{0.0, 0.0};  // for a straight joint: the side the sector lies on
    bool convex = false;
    if (std::fabs(turn) < 1e-12) {
      if (na.x * nb.x + na.y * nb.y > 0.0) return 0;  // both walls leave the same way
      straight = true;
      inward = {-na.y, na.x};
      if (!worldfile::insideSector(sector, v.x + probe * inward.x, v.y + probe * inward.y))
        inward = {-inward.x, -inward.y};
    } else {
      Vec bis{na.x + nb.x, na.y + nb.y};
      const double lbis = std::hypot(bis.x, bis.y);
      convex =
          worldfile::insideSector(sector, v.x + probe * bis.x / lbis, v.y + probe * bis.y / lbis);
    }
    auto fromInside = [&](double dx, double dy) {
      const Vec back{-dx, -dy};  // where the ray comes from
      if (straight) return back.x * inward.x + back.y * inward.y > 0.0;
      const bool within = cross(na, back) * turn > 0.0 && cross(back, nb) * turn > 0.0;
      return convex ? within : !within;
    };

    const double ma = a.slope, ba = a.intercept, mb = b.slope, bb = b.intercept;
    for (int angle = 1; angle < kAngleSteps; ++angle) {
      if (angle == 320 || angle == 640 || angle == 960) continue;  // never cast
      const double t = tables_.tanTable[angle];
      if (t == ma || t == mb) continue;  // parallel to a wall
      if (!fromInside(tables_.cosTable[angle], tables_.sinTable[angle])) continue;

      // The ray lines y = t x + c, c a single, with yLo < t X0 + c < yHi.
      const double tx = t * x0;
      auto above = [tx, yLo](int64_t k) { return tx + static_cast<double>(fromOrdered(k)) > yLo; };
      auto reaches = [tx, yHi](int64_t k) {
        return tx + static_cast<double>(fromOrdered(k)) >= yHi;
      };
      int64_t lo = 0, last = 0;
      if (!firstTrue(yLo - tx, above, lo) || !firstTrue(yHi - tx, reaches, last)) continue;
      --last;
      if (lo > last) continue;

      auto misses = [x0, t](double m, double bw, bool isMax) {
        return [x0, t, m, bw, isMax](int64_t k) {
          const double c = fromOrdered(k);
          const float cx = static_cast<float>((c - bw) / (m - t));
          return isMax ? static_cast<double>(cx) > x0 : static_cast<double>(cx) < x0;
        };
      };
      const Range missA = runWhere(lo, last, misses(ma, ba, endA.isMax));
      if (missA.empty()) continue;
      const Range missB = runWhere(lo, last, misses(mb, bb, endB.isMax));
      if (missB.empty()) continue;
      if (std::max(missA.lo, missB.lo) <= std::min(missA.hi, missB.hi)) return angle;
    }
    return 0;
  }

 private:
  // The first single k (in ordered form) where a predicate that turns from
  // false to true along the singles holds, starting from the single nearest
  // to `guess`; false if it cannot be found close by.
  template <typename Pred>
  static bool firstTrue(double guess, Pred holds, int64_t& k) {
    if (!std::isfinite(guess) || std::fabs(guess) > 3.0e38) return false;
    k = ordered(static_cast<float>(guess));
    for (int i = 0; i < 64 && holds(k); ++i) --k;
    for (int i = 0; i < 128 && !holds(k); ++i) ++k;
    return holds(k) && !holds(k - 1);
  }

  const AngleTables& tables_;
};

// Collects the problems, worded by the world's names.
class Report {
 public:
  Report(const WorldFile& world, const WorldNames& names, std::vector<Problem>& out)
      : world_(world), names_(names), out_(out) {}

  const WorldNames& names() const { return names_; }
  const std::vector<Problem>& problems() const { return out_; }

  Problem& add(Kind kind, std::string text) {
    out_.emplace_back();
    Problem& p = out_.back();
    p.kind = kind;
    p.text = std::move(text);
    return p;
  }
  // "sector 3 ...: tail", placed at the middle of the sector's walls.
  Problem& sector(Kind kind, int s, const std::string& tail) {
    Problem& p = add(kind, names_.sector(s) + ": " + tail);
    p.sectors.push_back(s);
    addLine(p, names_.sectorLine(s));
    placeAtSector(p, s);
    return p;
  }
  // "sector 3 wall 2 ...: tail", placed at the middle of the wall.
  Problem& wall(Kind kind, int s, int w, const std::string& tail) {
    Problem& p = add(kind, names_.wall(s, w) + ": " + tail);
    p.sectors.push_back(s);
    p.walls.emplace_back(s, w);
    addLine(p, names_.wallLine(s, w));
    const RawWall& raw =
        world_.sectors[static_cast<size_t>(s) - 1].walls[static_cast<size_t>(w) - 1];
    const WallEnds e = wallEnds(raw);
    place(p, 0.5 * (e.x1 + e.x2), 0.5 * (e.y1 + e.y2));
    return p;
  }
  static void addLine(Problem& p, int line) {
    if (line > 0 && std::find(p.lines.begin(), p.lines.end(), line) == p.lines.end())
      p.lines.push_back(line);
  }
  static void place(Problem& p, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    p.placed = true;
    p.x = x;
    p.y = y;
  }
  void placeAtSector(Problem& p, int s) const {
    if (s < 1 || static_cast<size_t>(s) > world_.sectors.size()) return;
    double sx = 0.0, sy = 0.0;
    int count = 0;
    for (const RawWall& w : world_.sectors[static_cast<size_t>(s) - 1].walls) {
      if (!usable(w)) continue;
      const WallEnds e = wallEnds(w);
      sx += e.x1 + e.x2;
      sy += e.y1 + e.y2;
      count += 2;
    }
    if (count > 0) place(p, sx / count, sy / count);
  }

 private:
  const WorldFile& world_;
  const WorldNames& names_;
  std::vector<Problem>& out_;
};

// The counterpart of an opening: a wall of the neighbour leading back here on
// the same line over a common x range. Its line should be the very same
// singles: otherwise a ray that has just passed the opening can meet the
// counterpart a hair farther on and be sent back. Returns the first wall on
// the same line (0 if none) and whether one has the same singles.
std::pair<size_t, bool> counterpart(const WorldFile& world, size_t s, const RawWall& wall) {
  const int nb = wall.neighbour;
  const std::vector<RawWall>& others = world.sectors[static_cast<size_t>(nb) - 1].walls;
  size_t found = 0;
  for (size_t v = 1; v <= others.size(); ++v) {
    const RawWall& other = others[v - 1];
    if (other.neighbour != static_cast<int16_t>(s) || !usable(other)) continue;
    const int32_t lo = std::max(wall.xMin, other.xMin);
    const int32_t hi = std::min(wall.xMax, other.xMax);
    if (lo > hi || (lo == hi && wall.xMin != wall.xMax && other.xMin != other.xMax)) continue;
    bool sameLine = true;
    for (double x : {static_cast<double>(lo), static_cast<double>(hi)}) {
      const double tol = 0.01 + 2.0 * (slack(wall, x) + slack(other, x));
      if (!(std::fabs(lineY(wall, x) - lineY(other, x)) <= tol)) sameLine = false;
    }
    if (!sameLine) continue;
    if (found == 0) found = v;
    if (std::memcmp(&other.slope, &wall.slope, sizeof wall.slope) == 0 &&
        std::memcmp(&other.intercept, &wall.intercept, sizeof wall.intercept) == 0)
      return {v, true};
  }
  return {found, false};
}

void checkSectorWalls(const WorldFile& world, size_t s, Report& report) {
  const RawSector& sector = world.sectors[s - 1];
  const long long sectorCount = world.sectorCount;
  const int si = static_cast<int>(s);
  const WorldNames& names = report.names();
  for (size_t w = 1; w <= sector.walls.size(); ++w) {
    const RawWall& wall = sector.walls[w - 1];
    const int wi = static_cast<int>(w);
    if (!std::isfinite(wall.slope) || !std::isfinite(wall.intercept))
      report.wall(Kind::Wall, si, wi,
                  "slope " + showReal(wall.slope) + " or intercept " + showReal(wall.intercept) +
                      " is not a finite number");
    if (wall.xMin > wall.xMax)
      report.wall(
          Kind::Wall, si, wi,
          "xMin " + n(wall.xMin) + " exceeds xMax " + n(wall.xMax) + ", so the wall is never met");
    const int nb = wall.neighbour;
    if (nb == 0) continue;
    if (nb < 0 || nb > kMaxSectors) {
      report.wall(Kind::Opening, si, wi,
                  "opening to sector " + n(nb) + ", outside the tables (0 to 30)");
      continue;
    }
    if (nb > sectorCount) {
      report.wall(Kind::Opening, si, wi,
                  "opening to sector " + n(nb) + ", which the world does not have");
      continue;
    }
    if (static_cast<size_t>(nb) == s) {
      report.wall(Kind::Opening, si, wi, "opening to its own sector");
      continue;
    }
    const auto [found, identical] =
        usable(wall) ? counterpart(world, s, wall) : std::pair<size_t, bool>{0, false};
    if (found == 0) {
      Problem& p = report.wall(Kind::Opening, si, wi,
                               "opening to " + names.sectorShort(nb) +
                                   " has no counterpart in sector " + n(nb) + "'s walls");
      p.sectors.push_back(nb);
    } else if (!identical) {
      const RawWall& other = world.sectors[static_cast<size_t>(nb) - 1].walls[found - 1];
      Problem& p =
          report.wall(Kind::Opening, si, wi,
                      "its counterpart, " + names.wall(nb, static_cast<int>(found)) +
                          ", lies on a slightly different line (slope " + showReal(wall.slope) +
                          " against " + showReal(other.slope) + ", intercept " +
                          showReal(wall.intercept) + " against " + showReal(other.intercept) + ")");
      p.sectors.push_back(nb);
      p.walls.emplace_back(nb, static_cast<int>(found));
      Report::addLine(p, names.wallLine(nb, static_cast<int>(found)));
    }
  }
}

// The ends of a sector's usable walls, sorted along x, then y.
std::vector<End> sortedEnds(const RawSector& sector) {
  std::vector<End> ends;
  for (size_t w = 0; w < sector.walls.size(); ++w) {
    const RawWall& wall = sector.walls[w];
    if (!usable(wall)) continue;
    const WallEnds e = wallEnds(wall);
    ends.push_back({wall.xMin, e.y1, w, false, slack(wall, e.x1)});
    ends.push_back({wall.xMax, e.y2, w, true, slack(wall, e.x2)});
  }
  std::sort(ends.begin(), ends.end(),
            [](const End& p, const End& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  return ends;
}

// A sector without walls that no opening names, whose stored floor sets the
// ceilingHeight: the way a world has a ceiling that no floor of its rooms
// gives (rvx build's ceiling record makes one).
bool setsTheCeilingAlone(const WorldFile& world, int s) {
  const RawSector& sector = world.sectors[static_cast<size_t>(s) - 1];
  if (sector.wallCount != 0 || worldfile::deriveCeiling(world).sector != s) return false;
  for (const RawSector& other : world.sectors)
    for (const RawWall& w : other.walls)
      if (w.neighbour == s) return false;
  return true;
}

void checkOutline(const WorldFile& world, size_t s, const CornerTester* corners, Report& report) {
  const RawSector& sector = world.sectors[s - 1];
  const int si = static_cast<int>(s);
  const WorldNames& names = report.names();
  if (sector.walls.empty()) {
    if (sector.missingWalls() == 0 && !setsTheCeilingAlone(world, si))
      report.sector(Kind::Outline, si, "has no walls, so nothing encloses it");
    return;
  }
  const std::vector<End> ends = sortedEnds(sector);
  for (size_t i = 0; i < ends.size();) {
    size_t j = i + 1;
    while (j < ends.size() && ends[j].x == ends[j - 1].x &&
           ends[j].y - ends[j - 1].y <= 0.01 + 2.0 * (ends[j].slack + ends[j - 1].slack))
      ++j;
    const size_t count = j - i;
    const End& first = ends[i];
    if (count == 1) {
      Problem& p = report.wall(Kind::Outline, si, static_cast<int>(first.wall) + 1,
                               "its end " + point(first.x, first.y) +
                                   " meets no other wall, so the walls do not enclose the sector");
      Report::place(p, first.x, first.y);
    } else if (count % 2 == 1) {
      std::string walls;
      for (size_t k = i; k < j; ++k) walls += (k == i ? "" : ", ") + n(ends[k].wall + 1);
      Problem& p =
          report.sector(Kind::Outline, si,
                        n(count) + " wall ends meet at " + point(first.x, first.y) + " (walls " +
                            walls + "), so the walls do not form closed loops");
      for (size_t k = i; k < j; ++k) {
        p.walls.emplace_back(si, static_cast<int>(ends[k].wall) + 1);
        Report::addLine(p, names.wallLine(si, static_cast<int>(ends[k].wall) + 1));
      }
      Report::place(p, first.x, first.y);
    } else if (count == 2 && corners != nullptr && ends[i].wall != ends[i + 1].wall) {
      const End& p = ends[i].wall < ends[i + 1].wall ? ends[i] : ends[i + 1];
      const End& q = ends[i].wall < ends[i + 1].wall ? ends[i + 1] : ends[i];
      const int angle = corners->gapAngle(sector, p, q);
      if (angle == 0) {
        i = j;
        continue;
      }
      const int wp = static_cast<int>(p.wall) + 1, wq = static_cast<int>(q.wall) + 1;
      Problem& problem =
          report.add(Kind::CornerGap, names.sectorShort(si) + " walls " + n(wp) + " and " + n(wq) +
                                          names.at(names.wallLine(si, wp)) + ": corner gap at " +
                                          point(p.x, 0.5 * (p.y + q.y)) + ": a ray at angle " +
                                          n(angle) + " can pass between them");
      problem.sectors.push_back(si);
      problem.walls = {{si, wp}, {si, wq}};
      Report::addLine(problem, names.wallLine(si, wp));
      Report::addLine(problem, names.wallLine(si, wq));
      Report::place(problem, p.x, 0.5 * (p.y + q.y));
    }
    i = j;
  }
}

void checkFileAndCounts(const WorldFile& world, Report& report) {
  if (!world.magicOk)
    report.add(Kind::File, "magic: " + worldfile::showMagic(world) +
                               " is not \"RKv10\", so the viewer refuses the file");
  if (world.truncated)
    report.add(Kind::File, "file: ends " + world.endedIn + ", at byte " + n(world.fileSize) +
                               " of the " + n(world.endOffset) +
                               " its counts call for; the rest reads as zeros");
  if (world.sectorCount > kMaxSectors)
    report.add(Kind::World,
               "world: " + n(world.sectorCount) + " sectors, more than the 30 the viewer holds");
  if (world.sectorCount <= 0)
    report.add(Kind::World, "world: no sectors (count " + n(world.sectorCount) + ")");
}

// Stored floors whose scaling wraps, and the ceiling derived from them.
void checkFloors(const WorldFile& world, Report& report) {
  int16_t ceiling = 0;
  for (size_t s = 1; s <= world.sectors.size(); ++s) {
    const int16_t h = world.sectors[s - 1].storedFloor;
    const int si = static_cast<int>(s);
    if (h < -163 || h > 163)
      report.sector(Kind::Floor, si,
                    "stored floor " + n(h) + " scales to " + n(worldfile::scaledFloor(h)) +
                        " (only -163 to 163 scale without wrapping)");
    if (h > ceiling) {
      ceiling = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(h) * 800u));
      if (h > 40)
        report.sector(Kind::Floor, si,
                      "stored floor " + n(h) + " sets ceilingHeight to " + n(ceiling) +
                          " (wrapped; only 1 to 40 set it exactly)");
    }
  }
}

// The caster's walls reach from a sector's floor up to ceilingHeight + 2046,
// and the eye stands 1023 above the floor of the viewer's sector. A floor at
// or above that top shows above the walls; an eye at or above it (the
// caster's 16-bit 1023 - floor + ceilingHeight not above 0) sees the walls
// vanish into the ceiling's colour.
void checkHeadroom(const WorldFile& world, Report& report) {
  const int16_t ceiling = worldfile::deriveCeiling(world).ceilingHeight;
  const int32_t top = static_cast<int32_t>(ceiling) + 2046;
  const size_t count = std::min(world.sectors.size(), static_cast<size_t>(kMaxSectors));
  for (size_t s = 1; s <= count; ++s) {
    const int16_t floor = worldfile::scaledFloor(world.sectors[s - 1].storedFloor);
    const int16_t room = static_cast<int16_t>(static_cast<uint16_t>(
        static_cast<uint16_t>(1023 - floor) + static_cast<uint16_t>(ceiling)));
    const std::string ceilingText =
        "the ceiling (ceilingHeight " + n(ceiling) + " + 2046 = " + n(top) + ")";
    if (floor >= top) {
      report.sector(Kind::Headroom, static_cast<int>(s),
                    "headroom: its floor " + n(floor) + " is at or above " + ceilingText +
                        ", so it shows above the walls");
    } else if (room <= 0) {
      const bool wraps = static_cast<int32_t>(floor) + 1023 < top;
      report.sector(Kind::Headroom, static_cast<int>(s),
                    "headroom: the eye in it (floor " + n(floor) + " + 1023) is at or above " +
                        ceilingText +
                        (wraps ? " in the caster's 16-bit sum, which wraps to " + n(room) : "") +
                        ", so the walls vanish into the ceiling");
    }
  }
}

struct Seg {
  double x1, y1, x2, y2;
};

double distanceToSegment(double px, double py, const Seg& s) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

bool linted(const WorldFile& world, size_t s) {
  const RawSector& sector = world.sectors[s - 1];
  return s <= static_cast<size_t>(kMaxSectors) && sector.offset < world.fileSize &&
         sector.walls.size() <= static_cast<size_t>(kMaxWalls);
}

// A vertex of one sector within kNearMiss of another sector's wall, where the
// two sectors meet in no opening: most often a shared vertex typed one off, so
// that the shared edge, and the opening with it, is lost.
constexpr double kNearMiss = 2.0;
constexpr double kSameEnd = 0.01;

struct NearPoint {
  double x, y, distance;
  int sector, wall;  // the sector with the vertex and one of its walls there
  int otherSector, otherWall;
};

void nearPointsOf(const WorldFile& world, size_t s, size_t t, std::vector<NearPoint>& out) {
  const RawSector& here = world.sectors[s - 1];
  const RawSector& there = world.sectors[t - 1];
  std::vector<Seg> walls;
  std::vector<size_t> wallNumbers;
  for (size_t w = 0; w < there.walls.size(); ++w) {
    if (!usable(there.walls[w])) continue;
    const WallEnds e = wallEnds(there.walls[w]);
    walls.push_back({e.x1, e.y1, e.x2, e.y2});
    wallNumbers.push_back(w + 1);
  }
  // Is (x, y) an end of an opening of `sector`, to `to` (0: to any sector)?
  auto openingEnd = [](const RawSector& sector, double x, double y, int to) {
    for (const RawWall& w : sector.walls) {
      if (w.neighbour == 0 || !usable(w) || (to != 0 && w.neighbour != to)) continue;
      const WallEnds e = wallEnds(w);
      if (std::hypot(e.x1 - x, e.y1 - y) <= kSameEnd || std::hypot(e.x2 - x, e.y2 - y) <= kSameEnd)
        return true;
    }
    return false;
  };
  for (size_t w = 0; w < here.walls.size(); ++w) {
    if (!usable(here.walls[w])) continue;
    const WallEnds e = wallEnds(here.walls[w]);
    for (const auto& [px, py] : {std::pair{e.x1, e.y1}, std::pair{e.x2, e.y2}}) {
      double best = kNearMiss;
      size_t bestWall = 0;
      bool onAnEnd = false;
      for (size_t k = 0; k < walls.size(); ++k) {
        const double d = distanceToSegment(px, py, walls[k]);
        if (d < best) {
          best = d;
          bestWall = wallNumbers[k];
        }
        if (std::hypot(walls[k].x1 - px, walls[k].y1 - py) <= kSameEnd ||
            std::hypot(walls[k].x2 - px, walls[k].y2 - py) <= kSameEnd)
          onAnEnd = true;
      }
      if (bestWall == 0) continue;
      if (openingEnd(here, px, py, static_cast<int>(t))) continue;
      // A vertex that both sectors have, where each has an opening: sectors
      // that meet only at a corner of a plan of openings.
      if (onAnEnd && openingEnd(here, px, py, 0) && openingEnd(there, px, py, 0)) continue;
      out.push_back({px, py, best, static_cast<int>(s), static_cast<int>(w) + 1,
                     static_cast<int>(t), static_cast<int>(bestWall)});
    }
  }
}

// One problem for each pair of sectors: the vertices of both around one
// mistyped vertex are one mistake. It names the vertex that lies farthest off
// (a vertex exactly on the other's wall is most often the end that was typed
// right) and gives the lines of all.
void checkNearMisses(const WorldFile& world, Report& report) {
  const WorldNames& names = report.names();
  for (size_t s = 1; s <= world.sectors.size(); ++s) {
    if (!linted(world, s)) continue;
    for (size_t t = s + 1; t <= world.sectors.size(); ++t) {
      if (!linted(world, t)) continue;
      std::vector<NearPoint> near;
      nearPointsOf(world, s, t, near);
      nearPointsOf(world, t, s, near);
      if (near.empty()) continue;
      const NearPoint* shown = &near.front();
      for (const NearPoint& p : near)
        if (p.distance > shown->distance) shown = &p;
      const NearPoint& p = *shown;
      char distance[32];
      std::snprintf(distance, sizeof distance, "%.3g", p.distance);
      Problem& problem = report.add(
          Kind::NearMiss,
          names.sector(p.sector) + ": its vertex " + point(p.x, p.y) +
              names.at(names.vertexLine(p.sector, p.x, p.y)) + " lies " + distance + " from " +
              names.wall(p.otherSector, p.otherWall) +
              ", but the two sectors meet in no opening there: an opening needs the very same "
              "two vertices in both sectors");
      problem.sectors = {p.sector, p.otherSector};
      problem.walls = {{p.sector, p.wall}, {p.otherSector, p.otherWall}};
      Report::addLine(problem, names.vertexLine(p.sector, p.x, p.y));
      Report::addLine(problem, names.wallLine(p.otherSector, p.otherWall));
      for (const NearPoint& q : near)
        Report::addLine(problem, names.vertexLine(q.sector, q.x, q.y));
      Report::place(problem, p.x, p.y);
    }
  }
}

// Sectors with walls that no chain of openings reaches from the viewer's.
void checkReach(const WorldFile& world, Report& report) {
  const int count =
      static_cast<int>(std::min(world.sectors.size(), static_cast<size_t>(kMaxSectors)));
  const int start = world.viewer.sector;
  if (start < 1 || start > count) return;
  std::vector<bool> reached(static_cast<size_t>(count) + 1, false);
  std::vector<int> queue = {start};
  reached[static_cast<size_t>(start)] = true;
  for (size_t k = 0; k < queue.size(); ++k) {
    for (const RawWall& w : world.sectors[static_cast<size_t>(queue[k]) - 1].walls) {
      const int nb = w.neighbour;
      if (nb < 1 || nb > count || reached[static_cast<size_t>(nb)]) continue;
      reached[static_cast<size_t>(nb)] = true;
      queue.push_back(nb);
    }
  }
  for (int s = 1; s <= count; ++s) {
    if (reached[static_cast<size_t>(s)] || world.sectors[static_cast<size_t>(s) - 1].walls.empty())
      continue;
    Problem& p = report.sector(Kind::Unreachable, s,
                               "unreachable: no chain of openings leads to it from the viewer's " +
                                   report.names().sectorShort(start));
    p.sectors.push_back(start);
  }
}

void checkViewer(const WorldFile& world, Report& report) {
  const worldfile::RawViewer& v = world.viewer;
  const WorldNames& names = report.names();
  auto add = [&](const std::string& text) -> Problem& {
    Problem& p = report.add(Kind::Viewer, "viewer" + names.at(names.viewerLine()) + ": " + text);
    Report::addLine(p, names.viewerLine());
    Report::place(p, v.x, v.y);
    return p;
  };
  if (v.angle < 0 || v.angle > 1280) add("angle " + n(v.angle) + " outside 0 to 1280");
  if (v.sector < 0 || v.sector > kMaxSectors) {
    add("sector " + n(v.sector) + " outside the tables (0 to 30)");
  } else if (v.sector == 0 || v.sector > world.sectorCount) {
    add("sector " + n(v.sector) + " is not one of the world's sectors");
  } else if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
    add("position " + showReal(v.x) + ", " + showReal(v.y) + " is not finite");
  } else if (!worldfile::insideSector(world.sectors[static_cast<size_t>(v.sector) - 1], v.x, v.y)) {
    int holder = 0;
    for (size_t s = 1; s <= world.sectors.size() && s <= static_cast<size_t>(kMaxSectors); ++s)
      if (holder == 0 && linted(world, s) &&
          worldfile::insideSector(world.sectors[s - 1], v.x, v.y))
        holder = static_cast<int>(s);
    Problem& p =
        add(point(v.x, v.y) + " is outside its " + names.sectorShort(v.sector) +
            (holder != 0 ? "; it lies in " + names.sectorShort(holder) : "; it lies in no sector"));
    p.sectors.push_back(v.sector);
    if (holder != 0) p.sectors.push_back(holder);
  }
}

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::File:
      return "file";
    case Kind::World:
      return "world";
    case Kind::Floor:
      return "floor";
    case Kind::Wall:
      return "wall";
    case Kind::Opening:
      return "opening";
    case Kind::Outline:
      return "outline";
    case Kind::CornerGap:
      return "corner gap";
    case Kind::Headroom:
      return "headroom";
    case Kind::NearMiss:
      return "near miss";
    case Kind::Unreachable:
      return "unreachable";
    case Kind::Viewer:
      return "viewer";
  }
  return "problem";
}

std::vector<Problem> findProblems(const WorldFile& world, const WorldNames& names) {
  std::vector<Problem> out;
  Report report(world, names, out);
  checkFileAndCounts(world, report);
  checkFloors(world, report);

  std::unique_ptr<AngleTables> tables = std::make_unique<AngleTables>();
  buildTables(*tables);
  const CornerTester corners(*tables);
  for (size_t s = 1; s <= world.sectors.size(); ++s) {
    const RawSector& sector = world.sectors[s - 1];
    if (sector.wallCount > kMaxWalls)
      report.add(Kind::World, "sector " + n(static_cast<long long>(s)) + ": " +
                                  n(sector.wallCount) +
                                  " walls, more than the 50 the viewer holds");
    if (sector.offset >= world.fileSize) continue;  // past the end: reported once above
    // Far beyond what the viewer holds the file is refused anyway; its walls
    // are not looked at one by one.
    if (s > kMaxSectors || sector.walls.size() > kLintedWalls) continue;
    checkSectorWalls(world, s, report);
    // Corners are only looked at in sectors the viewer can hold.
    checkOutline(world, s,
                 sector.walls.size() <= static_cast<size_t>(kMaxWalls) ? &corners : nullptr,
                 report);
  }
  checkHeadroom(world, report);
  checkNearMisses(world, report);
  checkReach(world, report);
  checkViewer(world, report);
  return out;
}

}  // namespace torvel::worldlint

namespace torvel::worldfile {

std::vector<std::string> findProblems(const WorldFile& world) {
  std::vector<std::string> texts;
  for (const worldlint::Problem& p : worldlint::findProblems(world)) texts.push_back(p.text);
  return texts;
}

}  // namespace torvel::worldfile
