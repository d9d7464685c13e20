// The two casters on the demo world, every quality: renderFrame (the
// reference) and renderFrameWide on every path of kCasterPaths (a path this
// processor lacks is reported as skipped), a dozen views spread over the world and the mean of 200
// random views, each next to a 64,000-byte memset timed in the same process ("xMemset" is the
// frame's time in memsets). The memset is timed in short bursts between the
// frames, so that both are timed as the machine runs at the time (its clock
// and its other work change over a run). And a pass of the real main loop, headless,
// against the frames it draws. TORVEL_CASTER narrows the path of the main
// loop's caster.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/main_loop.h"
#include "controls/meter.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "tests/support/demo_views.h"
#include "world/movement.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {
namespace {

// Nanoseconds of one 64,000-byte memset, the least a frame can cost: the
// best of a burst of them.
double memsetNanoseconds(std::vector<uint8_t>& screen, int repeats) {
  double best = 1e30;
  for (int round = 0; round < 4; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
      std::memset(screen.data(), i, screen.size());
      benchmark::DoNotOptimize(screen.data());
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / repeats);
  }
  return best;
}

struct Demo {
  std::unique_ptr<demo::DemoWorld> world =
      demo::loadDemoWorld(TORVEL_SOURCE_DIR, TORVEL_BINARY_DIR);
  std::unique_ptr<AngleTables> tables = std::make_unique<AngleTables>();
  std::vector<Viewer> spread;  // one view in each of a dozen sectors across the world
  std::vector<Viewer> random;  // 200 views from random places inside sectors

  Demo() {
    if (world == nullptr) std::abort();
    buildTables(*tables);
    std::mt19937 rng(1280);
    const int sectors = static_cast<int>(world->sectors.size());
    for (int k = 0; k < 12; ++k)
      spread.push_back(demo::randomView(*world, rng, 1 + k * sectors / 12));
    for (int k = 0; k < 200; ++k) random.push_back(demo::randomView(*world, rng));
  }
};

const Demo& demo() {
  static const Demo d;
  return d;
}

// Args: path (its slot in kCasterPaths), quality, view (0 to 11, or 12 for
// the 200 random views in turn). A path this processor lacks is reported as
// skipped.
void BM_DemoFrame(benchmark::State& state) {
  const CasterPath& path = kCasterPaths[state.range(0)];
  if (!casterPathRuns(path)) {
    state.SkipWithError(
        (std::string("skipped: the ") + path.name + " path needs " + path.needs).c_str());
    return;
  }
  const auto quality = static_cast<int16_t>(state.range(1));
  const Demo& d = demo();
  const bool mean = state.range(2) >= static_cast<int64_t>(d.spread.size());
  const std::vector<Viewer>& views = mean ? d.random : d.spread;
  VirtualClock clock;
  NullBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  setDisplayMode(*pc, DisplayMode::Graphics320x200);
  auto world = std::make_unique<WorldModel>(*d.world->world);
  Caster caster;
  caster.path = &path;
  size_t next = mean ? 0 : static_cast<size_t>(state.range(2));
  // A burst of memsets before the frames, and one after every run of frames
  // (outside the frames' time): each of the 200 views once, or 256 frames of
  // one view. "xMemset" is the median over the runs of a run's mean frame in
  // terms of the best memset of the burst right after it, so that a run the
  // machine slowed as a whole counts once, as any other; "xMemsetAll" is all
  // the frames' mean in terms of the median of the bursts' bests.
  const int64_t run = mean ? static_cast<int64_t>(views.size()) : 256;
  std::vector<uint8_t> screen(kScreenWidth * kScreenHeight);
  std::vector<double> memsets{memsetNanoseconds(screen, 100)};
  std::vector<double> ratios;
  double framesNs = 0.0;
  int64_t sinceBurst = 0;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    world->viewer = views[next];
    if (mean && ++next == views.size()) next = 0;
    if (path.cast == nullptr)
      renderFrame(*pc, *world, *d.tables, caster, quality);
    else
      renderFrameWide(*pc, *world, *d.tables, caster, quality);
    benchmark::ClobberMemory();
    if (++sinceBurst == run) {
      state.PauseTiming();
      const double runNs =
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin)
              .count();
      framesNs += runNs;
      memsets.push_back(memsetNanoseconds(screen, 16));
      ratios.push_back(runNs / static_cast<double>(run) / memsets.back());
      sinceBurst = 0;
      begin = std::chrono::steady_clock::now();
      state.ResumeTiming();
    }
  }
  framesNs +=
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
  std::sort(memsets.begin(), memsets.end());
  const double memset = memsets[memsets.size() / 2];
  const double all = framesNs / static_cast<double>(state.iterations()) / memset;
  std::sort(ratios.begin(), ratios.end());
  // A frame's time in memsets.
  state.counters["xMemset"] = ratios.empty() ? all : ratios[ratios.size() / 2];
  state.counters["xMemsetAll"] = all;
  state.counters["memsetNs"] = memset;
  state.SetLabel(std::string(path.name) + (mean ? " mean of 200 random views" : ""));
}

std::vector<int64_t> everyPath() {
  std::vector<int64_t> slots;
  for (size_t i = 0; i < kCasterPathCount; ++i) slots.push_back(static_cast<int64_t>(i));
  return slots;
}
BENCHMARK(BM_DemoFrame)
    ->ArgsProduct({everyPath(), {0, 1, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}})
    ->ArgNames({"path", "quality", "view"});

// Turns the viewer a little every pass through the mouse, and presses
// Escape at the keyboard read of the last pass.
class PassBackend final : public Backend {
 public:
  explicit PassBackend(int passes) : passes_(passes) {}
  void poll(Pc& pc, PollReason reason) override {
    if (reason == PollReason::MouseRead) addMouseMotion(pc, kTurn, 0);
    if (reason == PollReason::KeyRead && ++done_ == passes_)
      keyPressed(pc, ordinaryKey(kKeyEscape));
  }
  void waitForInput(Pc&) override { throw ProgramExit{1, "no input"}; }
  static constexpr int kTurn = 7;

 private:
  int passes_;
  int done_ = 0;
};

// The main loop's passes, headless, on the real clock (the meter's event
// fires as in play), each a frame of renderFrameWide, the meter's count, a
// mouse reading that turns the viewer and a key read. "xFrame" is a pass in
// terms of the same frames drawn on their own: each run of passes follows a
// run of those frames alone, so that both are timed in the same spell of the
// machine, and the median of the runs' ratios is given.
void BM_MainLoopPass(benchmark::State& state) {
  constexpr int kPasses = 1000;
  const Demo& d = demo();
  MonotonicClock clock;
  auto world = std::make_unique<WorldModel>(*d.world->world);
  const Viewer start = d.spread[0];
  NullBackend nullBackend;
  auto framePc = std::make_unique<Pc>(clock, &nullBackend);
  setDisplayMode(*framePc, DisplayMode::Graphics320x200);
  Caster frameCaster;
  auto framesAlone = [&] {
    world->viewer = start;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i) {
      renderFrameWide(*framePc, *world, *d.tables, frameCaster, 0);
      turnViewer(*world, PassBackend::kTurn);
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin)
        .count();
  };
  // The loop loads grad.pal from the current folder: the build's data folder.
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr || chdir(TORVEL_BINARY_DIR "/data") != 0) {
    state.SkipWithError("cannot enter the build's data folder");
    return;
  }
  std::vector<double> ratios;
  double framesNs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const double alone = framesAlone();
    framesNs += alone;
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    PassBackend backend(kPasses);
    auto pc = std::make_unique<Pc>(clock, &backend);
    auto meter = std::make_unique<FrameRateMeter>();
    Caster caster;
    int16_t quality = 0;
    world->viewer = start;
    runMainLoop(*pc, *world, *d.tables, caster, quality, *meter);
    ratios.push_back(
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
        alone);
  }
  if (chdir(previous) != 0) state.SkipWithError("cannot go back to the folder of the run");
  std::sort(ratios.begin(), ratios.end());
  state.counters["passes"] = kPasses;
  state.counters["frameNs"] = framesNs / static_cast<double>(state.iterations() * kPasses);
  state.counters["xFrame"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  state.SetLabel(chosenCasterPath().name);
}
BENCHMARK(BM_MainLoopPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvel
