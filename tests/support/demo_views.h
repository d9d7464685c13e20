// The demo world for the casters' checks and benchmarks: loaded from its
// source, and views inside its sectors (points drawn from each sector's
// polygon as the source gives it).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/pc.h"
#include "tools/world_source.h"
#include "world/loader.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel::demo {

// Takes one world source along two paths. The compiler turns the text into a world file, which the
// loader reads back into a WorldModel, while a light scan of the same text keeps each sector's
// corners as doubles, in source order. Views are then drawn against those corners, starting from a
// copy of the loaded model's viewer. Both halves rely on sector numbers starting at 1 and
// following the order of the sector records.
struct Polygon {
  std::vector<double> x;
  std::vector<double> y;
};

struct DemoWorld {
  std::unique_ptr<WorldModel> world = std::make_unique<WorldModel>();
  std::vector<Polygon> sectors;  // sector n is sectors[n - 1]
};

// Even-odd rule.
inline bool inside(const Polygon& p, double x, double y) {
  bool in = false;
  // j trails i by one and starts at the last vertex, so the closing edge is tested too. With no
  // vertices the loop never runs and the answer is false.
  for (size_t i = 0, j = p.x.size() - 1; i < p.x.size(); j = i++) {
    // An edge counts only when exactly one end lies above y. A level edge is therefore skipped,
    // which keeps the divisor from being zero, and a corner shared by two edges is not counted
    // twice.
    if ((p.y[i] > y) != (p.y[j] > y) &&
        x < (p.x[j] - p.x[i]) * (y - p.y[i]) / (p.y[j] - p.y[i]) + p.x[i])
      in = !in;
  }
  return in;
}

// Loads data/tsunami.world of the source tree; null when it does not load.
inline std::unique_ptr<DemoWorld> loadDemoWorld(const std::string& sourceDir,
                                                const std::string& scratchDir) {
  std::ifstream in(sourceDir + "/data/tsunami.world");
  if (!in) return nullptr;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A refused source leaves here as an exception, so the scan below only sees text the compiler
  // accepted.
  const worldsource::CompiledWorld compiled = worldsource::compileWorldSource(text);
  auto demo = std::make_unique<DemoWorld>();
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "sector") {
      demo->sectors.emplace_back();
    } else if (first != "viewer" && first != "item" && !demo->sectors.empty()) {
      double y = 0.0;
      if (words >> y) {
        demo->sectors.back().x.push_back(std::stod(first));
        demo->sectors.back().y.push_back(y);
      }
    }
  }
  // The process id keeps test programs running side by side from overwriting each other's file.
  const std::string path = scratchDir + "/demo-world.rvx." + std::to_string(::getpid());
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before readWorldFile opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(compiled.file.data()),
             static_cast<std::streamsize>(compiled.file.size()));
  VirtualClock clock;
  Pc pc(clock, nullptr);
  const WorldLoadVerdict verdict = readWorldFile(pc, *demo->world, path.c_str());
  std::remove(path.c_str());
  if (verdict != WorldLoadVerdict::Loaded) return nullptr;
  return demo;
}

// A view from a random point inside the sector (a random one when 0), in
// any direction.
inline Viewer randomView(const DemoWorld& demo, std::mt19937& random, int sector = 0) {
  if (sector == 0)
    sector = std::uniform_int_distribution<int>(1, static_cast<int>(demo.sectors.size()))(random);
  const Polygon& p = demo.sectors[static_cast<size_t>(sector - 1)];
  double x0 = p.x[0], x1 = p.x[0], y0 = p.y[0], y1 = p.y[0];
  for (size_t i = 0; i < p.x.size(); ++i) {
    x0 = std::min(x0, p.x[i]), x1 = std::max(x1, p.x[i]);
    y0 = std::min(y0, p.y[i]), y1 = std::max(y1, p.y[i]);
  }
  Viewer v = demo.world->viewer;
  // Points are drawn evenly from the bounding box until one falls inside, which spreads them
  // evenly over the polygon. A polygon without area would never end the loop.
  for (;;) {
    const double x = std::uniform_real_distribution<double>(x0, x1)(random);
    const double y = std::uniform_real_distribution<double>(y0, y1)(random);
    if (!inside(p, x, y)) continue;
    v.x = static_cast<float>(x);
    v.y = static_cast<float>(y);
    v.angle = static_cast<int16_t>(std::uniform_int_distribution<int>(0, kAngleSteps)(random));
    v.sector = static_cast<int16_t>(sector);
    return v;
  }
}

}  // namespace torvel::demo
