// Fuzz target: the wide caster against renderFrame on a world file from
// anyone. The input is
//
//   [world file bytes] [12-byte views] [one byte: number of views, mod 9]
//
// The file is loaded and drawn from its own viewer, then from each view in
// turn, by renderFrame and by renderFrameWide on every path of kCasterPaths
// this machine runs, each with its own hit record carried from frame to frame.
// Screens, hit records and eye heights must agree to the byte.
// View bytes: x (single), y (single), heading (16 bits, any value), sector
// (signed byte), quality (low 2 bits of the last byte, 3 meaning -1).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "world/loader.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace {

using namespace torvel;

constexpr int kMaxViews = 8;
constexpr size_t kViewBytes = 12;
constexpr int kMachines = static_cast<int>(kCasterPathCount);  // every path, the reference first
static_assert(kCasterPaths[0].cast == nullptr, "the table's first path is renderFrame itself");

struct Fixture {
  fuzz::ScratchFile file{"caster.rvx"};
  AngleTables tables;
  Fixture() { buildTables(tables); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct Machine {
  VirtualClock clock;
  fuzz::KeyPressBackend backend;
  std::unique_ptr<Pc> pc = std::make_unique<Pc>(clock, &backend);
  std::unique_ptr<WorldModel> world = std::make_unique<WorldModel>();
  Caster caster;
  bool used = false;
};

// Compares whole screens; fuzz/untraced.txt keeps it out of the coverage
// instrumentation.
__attribute__((noinline)) bool sameFrame(const Machine& a, const Machine& b) {
  return std::memcmp(a.pc->screenStore, b.pc->screenStore, sizeof a.pc->screenStore) == 0 &&
         std::memcmp(a.caster.columnHitWall, b.caster.columnHitWall,
                     sizeof a.caster.columnHitWall) == 0 &&
         a.world->viewer.eyeHeight == b.world->viewer.eyeHeight;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  size_t views = 0;
  size_t fileSize = size;
  if (size > 0) {
    fileSize = size - 1;
    views = data[size - 1] % (kMaxViews + 1);
    if (views * kViewBytes > fileSize) views = fileSize / kViewBytes;
    fileSize -= views * kViewBytes;
  }
  f.file.write(data, fileSize);
  const uint8_t* viewBytes = data + fileSize;

  auto machines = std::make_unique<Machine[]>(kMachines);
  try {
    loadWorld(*machines[0].pc, *machines[0].world, f.file.path());
  } catch (const ProgramExit&) {
    return 0;  // a refused file waited for more key presses than it gets
  }
  for (int m = 0; m < kMachines; ++m) {
    Machine& machine = machines[m];
    machine.used = casterPathRuns(kCasterPaths[m]);
    machine.caster.path = &kCasterPaths[m];
    if (m > 0) *machine.world = *machines[0].world;
    setDisplayMode(*machine.pc, DisplayMode::Graphics320x200);
  }
  for (size_t v = 0; v <= views; ++v) {
    int16_t quality = 0;
    Viewer viewer = machines[0].world->viewer;
    if (v > 0) {
      const uint8_t* b = viewBytes + (v - 1) * kViewBytes;
      std::memcpy(&viewer.x, b, 4);
      std::memcpy(&viewer.y, b + 4, 4);
      viewer.angle = static_cast<int16_t>(static_cast<uint16_t>(b[8] | b[9] << 8));
      viewer.sector = static_cast<int8_t>(b[10]);
      quality = static_cast<int16_t>((b[11] & 3) == 3 ? -1 : b[11] & 3);
    }
    for (int m = 0; m < kMachines; ++m) {
      Machine& machine = machines[m];
      if (!machine.used) continue;
      machine.world->viewer = viewer;
      if (m == 0)
        renderFrame(*machine.pc, *machine.world, f.tables, machine.caster, quality);
      else
        renderFrameWide(*machine.pc, *machine.world, f.tables, machine.caster, quality);
      if (m > 0 && !sameFrame(machines[0], machine)) __builtin_trap();
    }
  }
  return 0;
}
