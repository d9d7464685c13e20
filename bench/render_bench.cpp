// Frame times of the column caster at each quality from a few views of a
// fixed corridor world, one step of the viewer, and a 64,000-byte memset as
// the yardstick of what filling the screen once costs at the least.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "world/movement.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {
namespace {

constexpr int kRooms = 5;
constexpr int kRoomLength = 200;

void addWall(WorldModel& world, int sector, int32_t xMin, int32_t xMax, float slope,
             float intercept, int neighbour) {
  const int w = ++world.wallCount[sector];
  world.walls[sector][w] = Wall{xMin, xMax, slope, intercept, static_cast<int16_t>(neighbour)};
}

// A slanted boundary y = 2 (x - at) between two rooms: solid at both ends, an
// opening into `other` in the middle (none when other is 0).
void addBoundary(WorldModel& world, int sector, int at, int other) {
  const float intercept = static_cast<float>(-2 * at);
  addWall(world, sector, at - 50, at - 20, 2.0f, intercept, 0);
  addWall(world, sector, at - 20, at + 20, 2.0f, intercept, other);
  addWall(world, sector, at + 20, at + 50, 2.0f, intercept, 0);
}

// Five rooms in a row along +x, each opening into the next, with floors at
// different heights and a diamond-shaped pillar in each: 60 walls.
void buildCorridor(WorldModel& world) {
  world = WorldModel{};
  world.sectorCount = kRooms;
  const int16_t floors[kRooms] = {0, 200, 400, 200, -200};
  world.ceilingHeight = 800;
  for (int s = 1; s <= kRooms; ++s) {
    const int left = (s - 1) * kRoomLength;
    const int right = s * kRoomLength;
    world.floorHeight[s] = floors[s - 1];
    addBoundary(world, s, left, s > 1 ? s - 1 : 0);
    addBoundary(world, s, right, s < kRooms ? s + 1 : 0);
    addWall(world, s, left - 50, right + 50, 0.0f, -100.0f, 0);
    addWall(world, s, left - 50, right + 50, 0.05f, 100.0f - 0.05f * static_cast<float>(left), 0);
    const float cx = static_cast<float>(left + 100);
    const float cy = 50.0f;
    const int x0 = left + 85;
    const int x1 = left + 100;
    const int x2 = left + 115;
    addWall(world, s, x0, x1, 1.0f, cy + 15.0f - cx, 0);
    addWall(world, s, x1, x2, -1.0f, cy + 15.0f + cx, 0);
    addWall(world, s, x0, x1, -1.0f, cy - 15.0f + cx, 0);
    addWall(world, s, x1, x2, 1.0f, cy - 15.0f - cx, 0);
  }
}

struct View {
  const char* name;
  float x;
  float y;
  int16_t angle;
  int16_t sector;
};

const View kViews[] = {
    {"down the corridor", 30.0f, 0.0f, 0, 1},
    {"at the side wall", 330.0f, 0.0f, 320, 2},
    {"across the pillar", 440.0f, -60.0f, 200, 3},
    {"back up the corridor", 950.0f, 10.0f, 640, 5},
};

struct Bench {
  VirtualClock clock;
  NullBackend backend;
  std::unique_ptr<Pc> pc = std::make_unique<Pc>(clock, &backend);
  std::unique_ptr<WorldModel> world = std::make_unique<WorldModel>();
  std::unique_ptr<AngleTables> tables = std::make_unique<AngleTables>();
  Caster caster;

  explicit Bench(const View& view) {
    buildTables(*tables);
    buildCorridor(*world);
    world->viewer.x = view.x;
    world->viewer.y = view.y;
    world->viewer.angle = view.angle;
    world->viewer.sector = view.sector;
    setDisplayMode(*pc, DisplayMode::Graphics320x200);
  }
};

void BM_RenderFrame(benchmark::State& state) {
  const auto quality = static_cast<int16_t>(state.range(0));
  const View& view = kViews[state.range(1)];
  Bench bench(view);
  for (auto _ : state) {
    renderFrame(*bench.pc, *bench.world, *bench.tables, bench.caster, quality);
    benchmark::ClobberMemory();
  }
  state.SetLabel(view.name);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrame)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->ArgNames({"quality", "view"});

// A step to and fro in the middle of a room: every wall of the sector tested.
void BM_MoveViewer(benchmark::State& state) {
  Bench bench(kViews[2]);
  int16_t distance = -3;
  for (auto _ : state) {
    moveViewer(*bench.world, *bench.tables, distance);
    distance = static_cast<int16_t>(-distance);
    benchmark::DoNotOptimize(bench.world->viewer);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveViewer);

// The least a frame can cost: writing every byte of the screen once.
void BM_Memset64000(benchmark::State& state) {
  std::vector<uint8_t> screen(kScreenWidth * kScreenHeight);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(screen.data(), value++, screen.size());
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(screen.size()));
}
BENCHMARK(BM_Memset64000);

}  // namespace
}  // namespace torvel
