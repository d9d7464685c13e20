// rvx check WORLD: lints a world file. Every problem is one line that starts with
// where it is ("sector 3 wall 2: ..."), in file order.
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
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel::worldfile {
namespace {

constexpr size_t kLintedWalls = 1000;

std::string n(long long v) {
  return std::to_string(v);
}

std::string point(double x, double y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.7g, %.7g)", x, y);
  return buf;
}

std::string wallName(size_t sector, size_t wall) {
  return "sector " + n(static_cast<long long>(sector)) + " wall " + n(static_cast<long long>(wall));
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
      if (!insideSector(sector, v.x + probe * inward.x, v.y + probe * inward.y))
        inward = {-inward.x, -inward.y};
    } else {
      Vec bis{na.x + nb.x, na.y + nb.y};
      const double lbis = std::hypot(bis.x, bis.y);
      convex = insideSector(sector, v.x + probe * bis.x / lbis, v.y + probe * bis.y / lbis);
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

void checkSectorWalls(const WorldFile& world, size_t s, std::vector<std::string>& out) {
  const RawSector& sector = world.sectors[s - 1];
  const long long sectorCount = world.sectorCount;
  for (size_t w = 1; w <= sector.walls.size(); ++w) {
    const RawWall& wall = sector.walls[w - 1];
    const std::string name = wallName(s, w);
    if (!std::isfinite(wall.slope) || !std::isfinite(wall.intercept))
      out.push_back(name + ": slope " + showReal(wall.slope) + " or intercept " +
                    showReal(wall.intercept) + " is not a finite number");
    if (wall.xMin > wall.xMax)
      out.push_back(name + ": xMin " + n(wall.xMin) + " exceeds xMax " + n(wall.xMax) +
                    ", so the wall is never met");
    const int nb = wall.neighbour;
    if (nb == 0) continue;
    if (nb < 0 || nb > kMaxSectors) {
      out.push_back(name + ": opening to sector " + n(nb) + ", outside the tables (0 to 30)");
      continue;
    }
    if (nb > sectorCount) {
      out.push_back(name + ": opening to sector " + n(nb) + ", which the world does not have");
      continue;
    }
    if (static_cast<size_t>(nb) == s) {
      out.push_back(name + ": opening to its own sector");
      continue;
    }
    // The counterpart: a wall of the neighbour leading back here on the same
    // line over a common x range. Its line should be the very same singles:
    // otherwise a ray that has just passed the opening can meet the
    // counterpart a hair farther on and be sent back.
    size_t found = 0, identical = 0;
    if (usable(wall)) {
      const std::vector<RawWall>& others = world.sectors[static_cast<size_t>(nb) - 1].walls;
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
            std::memcmp(&other.intercept, &wall.intercept, sizeof wall.intercept) == 0) {
          identical = v;
          break;
        }
      }
    }
    if (found == 0) {
      out.push_back(name + ": opening to sector " + n(nb) + " has no counterpart in sector " +
                    n(nb) + "'s walls");
    } else if (identical == 0) {
      const RawWall& other = world.sectors[static_cast<size_t>(nb) - 1].walls[found - 1];
      out.push_back(name + ": its counterpart, sector " + n(nb) + " wall " +
                    n(static_cast<long long>(found)) +
                    ", lies on a slightly different line (slope " + showReal(wall.slope) +
                    " against " + showReal(other.slope) + ", intercept " +
                    showReal(wall.intercept) + " against " + showReal(other.intercept) + ")");
    }
  }
}

void checkOutline(const WorldFile& world, size_t s, const CornerTester* corners,
                  std::vector<std::string>& out) {
  const RawSector& sector = world.sectors[s - 1];
  if (sector.walls.empty()) {
    if (sector.missingWalls() == 0)
      out.push_back("sector " + n(static_cast<long long>(s)) +
                    ": has no walls, so nothing encloses it");
    return;
  }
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
  for (size_t i = 0; i < ends.size();) {
    size_t j = i + 1;
    while (j < ends.size() && ends[j].x == ends[j - 1].x &&
           ends[j].y - ends[j - 1].y <= 0.01 + 2.0 * (ends[j].slack + ends[j - 1].slack))
      ++j;
    const size_t count = j - i;
    const End& first = ends[i];
    if (count == 1) {
      out.push_back(wallName(s, first.wall + 1) + ": its end " + point(first.x, first.y) +
                    " meets no other wall, so the walls do not enclose the sector");
    } else if (count % 2 == 1) {
      std::string walls;
      for (size_t k = i; k < j; ++k) walls += (k == i ? "" : ", ") + n(ends[k].wall + 1);
      out.push_back("sector " + n(static_cast<long long>(s)) + ": " + n(count) +
                    " wall ends meet at " + point(first.x, first.y) + " (walls " + walls +
                    "), so the walls do not form closed loops");
    } else if (count == 2 && corners != nullptr && ends[i].wall != ends[i + 1].wall) {
      const End& p = ends[i].wall < ends[i + 1].wall ? ends[i] : ends[i + 1];
      const End& q = ends[i].wall < ends[i + 1].wall ? ends[i + 1] : ends[i];
      const int angle = corners->gapAngle(sector, p, q);
      if (angle != 0)
        out.push_back("sector " + n(static_cast<long long>(s)) + " walls " + n(p.wall + 1) +
                      " and " + n(q.wall + 1) + ": corner gap at " + point(p.x, 0.5 * (p.y + q.y)) +
                      ": a ray at angle " + n(angle) + " can pass between them");
    }
    i = j;
  }
}

}  // namespace

std::vector<std::string> findProblems(const WorldFile& world) {
  std::vector<std::string> out;
  if (!world.magicOk)
    out.push_back("magic: " + showMagic(world) +
                  " is not \"RKv10\", so the viewer refuses the file");
  if (world.truncated)
    out.push_back("file: ends " + world.endedIn + ", at byte " + n(world.fileSize) + " of the " +
                  n(world.endOffset) + " its counts call for; the rest reads as zeros");

  if (world.sectorCount > kMaxSectors)
    out.push_back("world: " + n(world.sectorCount) + " sectors, more than the 30 the viewer holds");
  if (world.sectorCount <= 0)
    out.push_back("world: no sectors (count " + n(world.sectorCount) + ")");

  // Stored floors whose scaling wraps, and the ceiling derived from them.
  int16_t ceiling = 0;
  for (size_t s = 1; s <= world.sectors.size(); ++s) {
    const int16_t h = world.sectors[s - 1].storedFloor;
    const std::string name = "sector " + n(static_cast<long long>(s));
    if (h < -163 || h > 163)
      out.push_back(name + ": stored floor " + n(h) + " scales to " + n(scaledFloor(h)) +
                    " (only -163 to 163 scale without wrapping)");
    if (h > ceiling) {
      ceiling = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(h) * 800u));
      if (h > 40)
        out.push_back(name + ": stored floor " + n(h) + " sets ceilingHeight to " + n(ceiling) +
                      " (wrapped; only 1 to 40 set it exactly)");
    }
  }

  std::unique_ptr<AngleTables> tables = std::make_unique<AngleTables>();
  buildTables(*tables);
  const CornerTester corners(*tables);

  for (size_t s = 1; s <= world.sectors.size(); ++s) {
    const RawSector& sector = world.sectors[s - 1];
    if (sector.wallCount > kMaxWalls)
      out.push_back("sector " + n(static_cast<long long>(s)) + ": " + n(sector.wallCount) +
                    " walls, more than the 50 the viewer holds");
    if (sector.offset >= world.fileSize) continue;  // past the end: reported once above
    // Far beyond what the viewer holds the file is refused anyway; its walls
    // are not looked at one by one.
    if (s > kMaxSectors || sector.walls.size() > kLintedWalls) continue;
    checkSectorWalls(world, s, out);
    // Corners are only looked at in sectors the viewer can hold.
    checkOutline(world, s,
                 sector.walls.size() <= static_cast<size_t>(kMaxWalls) ? &corners : nullptr, out);
  }

  const RawViewer& v = world.viewer;
  if (v.angle < 0 || v.angle > 1280)
    out.push_back("viewer: angle " + n(v.angle) + " outside 0 to 1280");
  if (v.sector < 0 || v.sector > kMaxSectors) {
    out.push_back("viewer: sector " + n(v.sector) + " outside the tables (0 to 30)");
  } else if (v.sector == 0 || v.sector > world.sectorCount) {
    out.push_back("viewer: sector " + n(v.sector) + " is not one of the world's sectors");
  } else if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
    out.push_back("viewer: position " + showReal(v.x) + ", " + showReal(v.y) + " is not finite");
  } else if (!insideSector(world.sectors[static_cast<size_t>(v.sector) - 1], v.x, v.y)) {
    out.push_back("viewer: " + point(v.x, v.y) + " is outside its sector " + n(v.sector));
  }
  return out;
}

}  // namespace torvel::worldfile

namespace torvel::rvx {

int cmdCheck(int argc, char** argv) {
  const cli::Args args = cli::parseArgs(argc, argv, {});
  cli::expectPositional(args, "check", {"WORLD"});
  const std::string& path = args.positional[0];
  const worldfile::WorldFile world = worldfile::readWorldFile(path);
  const std::vector<std::string> problems = worldfile::findProblems(world);
  for (const std::string& line : problems) std::printf("%s\n", line.c_str());
  std::string error;
  if (!fileio::finishStdout(error)) throw cli::Failure(error);  // the problems were not all shown
  const std::string shown = fileio::quotedInput(path);
  if (problems.empty()) {
    std::fprintf(stderr, "rvx: %s has no problems\n", shown.c_str());
    return 0;
  }
  std::fprintf(stderr, "rvx: %s has %zu problem%s\n", shown.c_str(), problems.size(),
               problems.size() == 1 ? "" : "s");
  return 1;
}

}  // namespace torvel::rvx
