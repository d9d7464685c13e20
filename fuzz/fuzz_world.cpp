// Fuzz target: a world file from anyone. The input is
//
//   [world file bytes] [3-byte commands] [one byte: number of commands, mod 13]
//
// The file is loaded, a frame is drawn from its viewer at each of the three
// qualities, and then each command turns or walks the viewer (or changes the
// quality) and is followed by a frame. The loaded model must agree with what
// the tools' reader of world files makes of the same bytes, and the first
// three frames and the last must paint the whole screen in the caster's
// colours. The lint of rvx check and rvx dump read the file too.
// Command bytes: op (low 2 bits), a, b.
//   op 0: turn by the 16-bit value a + 256 b      (any count the mouse can give)
//   op 1: walk by the 16-bit value a + 256 b
//   op 2: one mouse reading: turn by (signed) a, then walk by (signed) b
//   op 3: quality a mod 3, then the arrow key b mod 4
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "world/loader.h"
#include "world/movement.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace {

using namespace torvel;

constexpr int kMaxCommands = 12;

struct Fixture {
  fuzz::ScratchFile file{"world.rvx"};
  AngleTables tables;
  uint8_t screen[kScreenWidth * kScreenHeight] = {};
  Fixture() {
    buildTables(tables);
    // Only rvx dump writes to standard output; its text is not looked at.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  }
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

// The checks below compare every pixel and every field; fuzz/untraced.txt
// keeps them (not inlined) out of the coverage instrumentation, which would
// otherwise spend most of the time there.
__attribute__((noinline)) bool allPaintedByCaster(const uint8_t* screen) {
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const uint8_t p = screen[i];
    if (p % 16 != 4 && p % 16 != 6 && p != 75 && (p < 23 || p > 26)) return false;
  }
  return true;
}

// Draws a frame. When `check` is set it is drawn over a screen filled with
// index 255, which the caster never paints (its floors and risers are entries
// 6 and 4 of a band of 16, then the ceiling 75 and the wall shades 23 to 26):
// every pixel must be painted, and with one of those colours.
void frame(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster, int16_t quality,
           uint8_t* screen, bool check) {
  if (check) fillBox(pc, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 255);
  renderFrame(pc, world, tables, caster, quality);
  if (!check) return;
  copyScreenRows(pc, screen);
  if (!allPaintedByCaster(screen)) __builtin_trap();
}

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

__attribute__((noinline)) bool sameModel(const WorldModel& a, const WorldModel& b) {
  if (a.sectorCount != b.sectorCount || a.ceilingHeight != b.ceilingHeight) return false;
  for (int i = 0; i < kFloorHeightSlots; ++i) {
    if (a.floorHeight[i] != b.floorHeight[i]) return false;
  }
  for (int s = 0; s < kSectorSlots; ++s) {
    if (a.wallCount[s] != b.wallCount[s]) return false;
    for (int w = 0; w < kWallSlots; ++w) {
      const Wall& x = a.walls[s][w];
      const Wall& y = b.walls[s][w];
      if (x.xMin != y.xMin || x.xMax != y.xMax || !sameBits(x.slope, y.slope) ||
          !sameBits(x.intercept, y.intercept) || x.neighbour != y.neighbour) {
        return false;
      }
    }
  }
  const Viewer& u = a.viewer;
  const Viewer& v = b.viewer;
  return u.angle == v.angle && sameBits(u.x, v.x) && sameBits(u.previousX, v.previousX) &&
         sameBits(u.y, v.y) && sameBits(u.previousY, v.previousY) && u.sector == v.sector &&
         u.eyeHeight == v.eyeHeight;
}

// rvx dump, spare fields included; its output goes nowhere.
void dumpWorld(const char* path) {
  char spares[] = "--spares";
  char* argv[] = {const_cast<char*>(path), spares, nullptr};
  try {
    rvx::cmdDump(2, argv);
  } catch (const cli::Failure&) {
    __builtin_trap();  // the file is there: dump must read it
  }
}

// The loader against the tools' own reader of world files: the file is
// refused exactly when the reader finds a number outside the tables, and a
// loaded model holds what the reader read.
void checkAgainstReader(const WorldModel& loaded, const uint8_t* data, size_t size,
                        const char* path) {
  auto expected = std::make_unique<WorldModel>();
  // More sectors than the tables hold is refused; the reader would spend its
  // time on thousands of empty sectors.
  if (size >= 7 && static_cast<int16_t>(data[5] | data[6] << 8) > kMaxSectors) {
    if (!sameModel(loaded, *expected)) __builtin_trap();
    return;
  }
  const worldfile::WorldFile file =
      worldfile::parseWorldBytes(std::vector<uint8_t>(data, data + size));
  // rvx check and rvx dump read the same hostile files.
  (void)worldfile::findProblems(file);
  dumpWorld(path);
  if (!worldfile::loaderRefusals(file).empty()) {
    if (!sameModel(loaded, *expected)) __builtin_trap();
    return;
  }
  WorldModel& e = *expected;
  e.sectorCount = file.sectorCount;
  e.ceilingHeight = worldfile::deriveCeiling(file).ceilingHeight;
  for (size_t i = 0; i < file.sectors.size(); ++i) {
    const worldfile::RawSector& sector = file.sectors[i];
    e.floorHeight[i + 1] = worldfile::scaledFloor(sector.storedFloor);
    e.wallCount[i + 1] = sector.wallCount;
    for (size_t w = 0; w < sector.walls.size(); ++w) {
      const worldfile::RawWall& r = sector.walls[w];
      e.walls[i + 1][w + 1] = Wall{r.xMin, r.xMax, r.slope, r.intercept, r.neighbour};
    }
  }
  const worldfile::RawViewer& v = file.viewer;
  e.viewer.angle = v.angle;
  e.viewer.x = v.x;
  e.viewer.previousX = v.previousX;
  e.viewer.y = v.y;
  e.viewer.previousY = v.previousY;
  e.viewer.sector = v.sector;
  if (!sameModel(loaded, e)) __builtin_trap();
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
    checkAgainstReader(*world, data, fileSize, f.file.path());
    checkViewer(*world);
    setDisplayMode(*pc, DisplayMode::Graphics320x200);
    for (int16_t quality = 0; quality <= 2; ++quality) {
      frame(*pc, *world, f.tables, *caster, quality, f.screen, true);
    }
    int16_t quality = 0;
    for (size_t i = 0; i < commandCount; ++i) {
      applyCommand(*world, f.tables, quality, commands + 3 * i);
      checkViewer(*world);
      frame(*pc, *world, f.tables, *caster, quality, f.screen, i + 1 == commandCount);
    }
  } catch (const ProgramExit&) {
    // The backend stopped a run that kept waiting for keys.
  }
  return 0;
}
