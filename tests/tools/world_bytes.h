// World files for the tool tests: a world described field by field, written
// out as the little-endian bytes of a world file, and a scratch folder to keep
// them in.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tools/commands.h"
#include "world/world_format.h"

namespace torvel::testing {

struct WallSpec {
  int32_t xMin = 0;
  int32_t xMax = 0;
  float slope = 0.0f;
  float intercept = 0.0f;
  int16_t neighbour = 0;
};

struct SectorSpec {
  int16_t floor = 0;
  std::vector<WallSpec> walls;
  std::optional<int16_t> wallCount;  // written instead of walls.size() when set
};

struct ItemSpec {
  int16_t values[4] = {};
  uint32_t last = 0;
};

struct WorldSpec {
  std::string magic = worldformat::kMagic;
  std::vector<SectorSpec> sectors;
  std::optional<int16_t> sectorCount;  // written instead of sectors.size() when set
  std::vector<ItemSpec> items;
  int16_t angle = 0;
  float x = 0.0f;
  float y = 0.0f;
  int16_t sector = 1;
};

class Bytes {
 public:
  std::vector<uint8_t> data;

  Bytes& text(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& fill(size_t count, uint8_t value) {
    data.insert(data.end(), count, value);
    return *this;
  }
  Bytes& i16(int value) { return little(static_cast<uint16_t>(value), 2); }
  Bytes& i32(int32_t value) { return little(static_cast<uint32_t>(value), 4); }
  Bytes& u32(uint32_t value) { return little(value, 4); }
  Bytes& f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return little(bits, 4);
  }
  Bytes& wall(const WallSpec& w) {
    return i32(w.xMin)
        .i32(w.xMax)
        .fill(worldformat::kWallSpareAfterBounds, 0)
        .f32(w.slope)
        .f32(w.intercept)
        .fill(worldformat::kWallSpareAfterLine, 0)
        .i16(w.neighbour);
  }

 private:
  Bytes& little(uint32_t value, int size) {
    for (int i = 0; i < size; ++i) data.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
};

inline std::vector<uint8_t> worldBytes(const WorldSpec& world) {
  Bytes out;
  out.text(world.magic);
  out.i16(world.sectorCount ? *world.sectorCount : static_cast<int>(world.sectors.size()));
  for (const SectorSpec& s : world.sectors) {
    out.i16(s.floor).i16(s.wallCount ? *s.wallCount : static_cast<int>(s.walls.size()));
    for (const WallSpec& w : s.walls) out.wall(w);
  }
  out.i16(static_cast<int>(world.items.size()));
  for (const ItemSpec& item : world.items) {
    for (int16_t v : item.values) out.i16(v);
    out.u32(item.last);
  }
  out.i16(world.angle).f32(world.x).f32(world.x).f32(world.y).f32(world.y).i16(world.sector);
  return out.data;
}

// The wall from (x1, y1) to (x2, y2), x1 < x2, with the slope and intercept
// rounded to singles.
inline WallSpec edge(int32_t x1, double y1, int32_t x2, double y2, int16_t neighbour = 0) {
  const double m = (y2 - y1) / (x2 - x1);
  return {x1, x2, static_cast<float>(m), static_cast<float>(y1 - m * x1), neighbour};
}

// Two triangles sharing the edge y = 0 from x 0 to 200: sector 1 above it
// (apex (100, 50)), sector 2 below (apex (100, -50)), the viewer in sector 1.
// Every number is exact in single precision.
inline WorldSpec twoRooms() {
  WorldSpec w;
  w.sectors.push_back({0, {edge(0, 0, 100, 50), edge(100, 50, 200, 0), edge(0, 0, 200, 0, 2)}, {}});
  w.sectors.push_back(
      {2, {edge(100, -50, 200, 0), edge(0, 0, 100, -50), edge(0, 0, 200, 0, 1)}, {}});
  w.x = 100;
  w.y = 20;
  w.sector = 1;
  return w;
}

// Runs an rvx command function on `args` as rvx runs it (rvx::runCommand),
// returning its exit status and what it printed; `failure` is what it said
// on standard error when it failed.
struct CommandResult {
  int status = 0;
  std::string out;
  std::string err;
  std::string failure;
};
inline CommandResult runCommand(int (*command)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const rvx::Command* entry = nullptr;
  for (const rvx::Command& c : rvx::commands())
    if (c.run == command) entry = &c;
  CommandResult result;
  if (entry == nullptr) {
    ADD_FAILURE() << "not an rvx command";
    return result;
  }
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  result.status = rvx::runCommand(*entry, static_cast<int>(argv.size()), argv.data());
  result.out = ::testing::internal::GetCapturedStdout();
  result.err = ::testing::internal::GetCapturedStderr();
  if (result.status != 0) result.failure = result.err;
  return result;
}

// A fresh folder, removed with everything in it when the object goes.
class Scratch {
 public:
  std::string path(const std::string& name) const { return folder_.file(name); }

  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string p = path(name);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    EXPECT_NE(f, nullptr) << p;
    if (f == nullptr) return p;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }

 private:
  ScratchFolder folder_{"torvel-tools"};
};

}  // namespace torvel::testing
