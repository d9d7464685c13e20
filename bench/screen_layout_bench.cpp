// Screen memory layout for the column caster: boxes of one to three columns
// and 1 to 100 rows, stacked bottom-up until each column is full, about 1600
// boxes a frame. Row-major storage writes each box row by row; column-major
// storage writes one memset per column and converts to rows once per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/pc.h"

namespace {

using torvel::kScreenHeight;
using torvel::kScreenWidth;

struct Box {
  int32_t x1, y1, x2, y2;
  int16_t colour;
};

// One frame of caster-like boxes for columns `width` wide.
std::vector<Box> casterFrame(int width) {
  std::vector<Box> boxes;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int x = 0; x < kScreenWidth; x += width) {
    int bottom = kScreenHeight - 1;
    while (bottom >= 0) {
      // Mostly short floor strips near the horizon, now and then a tall wall.
      const int tall = static_cast<int>(next() % 4 == 0 ? 1 + next() % 100 : 1 + next() % 6);
      const int top = std::max(bottom - tall + 1, 0);
      boxes.push_back({x, bottom, std::min(x + width - 1, kScreenWidth - 1), top,
                       static_cast<int16_t>(next() % 256)});
      bottom = top - 1;
    }
  }
  return boxes;
}

struct Clipped {
  int32_t xa, xb, ya, yb;
  bool empty() const { return xa > xb || ya > yb; }
};

inline Clipped clip(const Box& b) {
  return {std::max(std::min(b.x1, b.x2), 0), std::min(std::max(b.x1, b.x2), kScreenWidth - 1),
          std::max(std::min(b.y1, b.y2), 0), std::min(std::max(b.y1, b.y2), kScreenHeight - 1)};
}

alignas(64) uint8_t store[kScreenWidth * kScreenHeight];
uint8_t rows[kScreenWidth * kScreenHeight];

void rowMajor(benchmark::State& state) {
  const std::vector<Box> frame = casterFrame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : frame) {
      const Clipped c = clip(b);
      if (c.empty()) continue;
      const auto width = static_cast<size_t>(c.xb - c.xa + 1);
      for (int32_t y = c.ya; y <= c.yb; ++y) {
        std::memset(store + y * kScreenWidth + c.xa, static_cast<uint8_t>(b.colour), width);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

void columnMajor(benchmark::State& state) {
  const std::vector<Box> frame = casterFrame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const Box& b : frame) {
      const Clipped c = clip(b);
      if (c.empty()) continue;
      const auto height = static_cast<size_t>(c.yb - c.ya + 1);
      for (int32_t x = c.xa; x <= c.xb; ++x) {
        std::memset(store + x * kScreenHeight + c.ya, static_cast<uint8_t>(b.colour), height);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

// The machine's own fillBox (inline, with its timer look every 256th call).
void machineFillBox(benchmark::State& state) {
  const std::vector<Box> frame = casterFrame(static_cast<int>(state.range(0)));
  static torvel::VirtualClock clock;
  static torvel::Pc pc{clock, nullptr};
  for (auto _ : state) {
    for (const Box& b : frame) torvel::fillBox(pc, b.x1, b.y1, b.x2, b.y2, b.colour);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

// The worst case for the column-major store: every frame also converted to
// rows, as if each one were presented.
void machineFillBoxAndPresent(benchmark::State& state) {
  const std::vector<Box> frame = casterFrame(static_cast<int>(state.range(0)));
  static torvel::VirtualClock clock;
  static torvel::Pc pc{clock, nullptr};
  for (auto _ : state) {
    for (const Box& b : frame) torvel::fillBox(pc, b.x1, b.y1, b.x2, b.y2, b.colour);
    torvel::copyScreenRows(pc, rows);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}

// The machine's conversion for presenting a frame.
void machineCopyScreenRows(benchmark::State& state) {
  static torvel::VirtualClock clock;
  static torvel::Pc pc{clock, nullptr};
  for (auto _ : state) {
    torvel::copyScreenRows(pc, rows);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(rowMajor)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(columnMajor)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(machineFillBox)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(machineFillBoxAndPresent)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(machineCopyScreenRows);

}  // namespace
