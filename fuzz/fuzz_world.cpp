// Fuzz target: a world file from anyone. The input is
//
//   [world file bytes] [3-byte commands] [one byte: number of commands, mod 13]
//
// The file is loaded, a frame is drawn from its viewer at each of the three
// qualities, and then each command turns or walks the viewer (or changes the
// quality) and is followed by a frame. Every frame must paint the whole
// screen in the caster's colours. Command bytes: op (low 2 bits), a, b.
//   op 0: turn by the 16-bit value a + 256 b      (any count the mouse can give)
//   op 1: walk by the 16-bit value a + 256 b
//   op 2: one mouse reading: turn by (signed) a, then walk by (signed) b
//   op 3: quality a mod 3, then the arrow key b mod 4
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "render/tables.h"
#include "world/loader.h"
#include "world/movement.h"
#include "world/world_model.h"

namespace {

using namespace torvel;

constexpr int kMaxCommands = 12;

struct Fixture {
  fuzz::ScratchFile file{"world.rvx"};
  AngleTables tables;
  uint8_t screen[kScreenWidth * kScreenHeight] = {};
  Fixture() { buildTables(tables); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The tables are indexed by the heading and the sector: both must stay within
// them whatever the file and the controls did.
void checkViewer(const WorldModel& world) {
  const Viewer& v = world.viewer;
  if (v.angle < 0 || v.angle > kAngleSteps) __builtin_trap();
  if (v.sector < 0 || v.sector > kMaxSectors) __builtin_trap();
}

// Draws a frame over a screen filled with index 255, which the caster never
// paints (its floors and risers are entries 6 and 4 of a band of 16, then
// the ceiling 75 and the wall shades 23 to 26): every pixel must be painted,
// and with one of those colours.
void frame(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster, int16_t quality,
           uint8_t* screen) {
  fillBox(pc, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 255);
  renderFrame(pc, world, tables, caster, quality);
  copyScreenRows(pc, screen);
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const uint8_t p = screen[i];
    if (p % 16 != 4 && p % 16 != 6 && p != 75 && (p < 23 || p > 26)) __builtin_trap();
  }
}

int16_t value16(uint8_t low, uint8_t high) {
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

void applyCommand(WorldModel& world, const AngleTables& tables, int16_t& quality,
                  const uint8_t* c) {
  switch (c[0] & 3) {
    case 0:
      turnViewer(world, value16(c[1], c[2]));
      break;
    case 1:
      moveViewer(world, tables, value16(c[1], c[2]));
      break;
    case 2:
      turnViewer(world, static_cast<int8_t>(c[1]));
      moveViewer(world, tables, static_cast<int8_t>(c[2]));
      break;
    default:
      quality = static_cast<int16_t>(c[1] % 3);
      switch (c[2] % 4) {
        case 0:
          moveViewer(world, tables, -3);
          break;
        case 1:
          moveViewer(world, tables, 3);
          break;
        case 2:
          turnViewer(world, -15);
          break;
        default:
          turnViewer(world, 15);
          break;
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = fixture();
  size_t commandCount = 0;
  size_t fileSize = size;
  if (size > 0) {
    fileSize = size - 1;
    commandCount = data[size - 1] % (kMaxCommands + 1);
    if (commandCount * 3 > fileSize) commandCount = fileSize / 3;
    fileSize -= commandCount * 3;
  }
  f.file.write(data, fileSize);
  const uint8_t* commands = data + fileSize;

  VirtualClock clock;
  fuzz::KeyPressBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto world = std::make_unique<WorldModel>();
  auto caster = std::make_unique<Caster>();
  try {
    loadWorld(*pc, *world, f.file.path());
    checkViewer(*world);
    setDisplayMode(*pc, DisplayMode::Graphics320x200);
    for (int16_t quality = 0; quality <= 2; ++quality) {
      frame(*pc, *world, f.tables, *caster, quality, f.screen);
    }
    int16_t quality = 0;
    for (size_t i = 0; i < commandCount; ++i) {
      applyCommand(*world, f.tables, quality, commands + 3 * i);
      checkViewer(*world);
      frame(*pc, *world, f.tables, *caster, quality, f.screen);
    }
  } catch (const ProgramExit&) {
    // The backend stopped a run that kept waiting for keys.
  }
  return 0;
}
