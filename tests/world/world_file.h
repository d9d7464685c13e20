// Helpers for the world tests: a little-endian builder of world files, a
// scratch folder to load them from (tests/support), and a field-by-field
// model comparison.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "world/world_format.h"
#include "world/world_model.h"

namespace torvel::testing {

// Builds the bytes of a world file front to back.
class WorldFileBytes {
 public:
  std::vector<uint8_t> bytes;

  // Only the characters go in, with no length and no terminator. The appenders return the builder
  // itself, so a test can chain the parts of a file in order.
  WorldFileBytes& text(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  WorldFileBytes& magic() { return text(worldformat::kMagic); }
  WorldFileBytes& fill(size_t count, uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return *this;
  }
  // Keeps the low 16 bits, so a negative value is stored in two's complement: -1 becomes FF FF. A
  // value beyond 16 bits wraps without complaint.
  WorldFileBytes& i16(int value) { return little(static_cast<uint16_t>(value), 2); }
  WorldFileBytes& i32(int32_t value) { return little(static_cast<uint32_t>(value), 4); }
  WorldFileBytes& f32(float value) {
    uint32_t bits;
    // Copies the bit pattern instead of converting the number, so -0.0 and NaN values reach the
    // file unchanged.
    std::memcpy(&bits, &value, 4);
    return little(bits, 4);
  }
  WorldFileBytes& sector(int height, int walls) { return i16(height).i16(walls); }
  // A wall record in file order; the spare fields get a filler that would
  // show up if a field were read from the wrong place.
  WorldFileBytes& wall(int32_t xMin, int32_t xMax, float slope, float intercept, int neighbour) {
    i32(xMin)
        .i32(xMax)
        .fill(worldformat::kWallSpareAfterBounds, 0xEE)
        .f32(slope)
        .f32(intercept)
        .fill(worldformat::kWallSpareAfterLine, 0xDD);
    return i16(neighbour);
  }
  WorldFileBytes& wall(const Wall& w) {
    return wall(w.xMin, w.xMax, w.slope, w.intercept, w.neighbour);
  }
  WorldFileBytes& viewer(int angle, float x, float previousX, float y, float previousY,
                         int sector) {
    // Each previous coordinate follows its current one, x pair first, so the order on disk is not
    // x, y, previousX, previousY.
    return i16(angle).f32(x).f32(previousX).f32(y).f32(previousY).i16(sector);
  }
  WorldFileBytes& cutTo(size_t size) {
    // A size beyond the current one lengthens the file with zero bytes instead of cutting it.
    bytes.resize(size);
    return *this;
  }

  void save(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from the function it stands in, which therefore has to be void.
    // The calling test runs on after a failed save unless it checks for that itself.
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

 private:
  WorldFileBytes& little(uint32_t value, int size) {
    // Low byte first whatever the host's byte order: 0x1234 with size 2 gives 34 12.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
};

inline bool sameWall(const Wall& a, const Wall& b) {
  // Comparing bytes makes 0.0 differ from -0.0 and lets a NaN equal an identical NaN, the reverse
  // of what == would say.
  auto sameFloat = [](float p, float q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  return a.xMin == b.xMin && a.xMax == b.xMax && sameFloat(a.slope, b.slope) &&
         sameFloat(a.intercept, b.intercept) && a.neighbour == b.neighbour;
}

// Compares every field (floats bit for bit) and names the first difference.
inline ::testing::AssertionResult sameModel(const WorldModel& a, const WorldModel& b) {
  auto differ = [](const std::string& what) { return ::testing::AssertionFailure() << what; };
  auto sameFloat = [](float p, float q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  if (a.sectorCount != b.sectorCount) return differ("sectorCount");
  if (a.ceilingHeight != b.ceilingHeight) return differ("ceilingHeight");
  for (int i = 0; i < kFloorHeightSlots; ++i) {
    if (a.floorHeight[i] != b.floorHeight[i]) return differ("floorHeight " + std::to_string(i));
  }
  // Goes through all the slots, not just the sectors and walls in use, so values left over past
  // sectorCount or wallCount also count as a difference. Both models need the same contents there
  // to match.
  for (int s = 0; s < kSectorSlots; ++s) {
    if (a.wallCount[s] != b.wallCount[s]) return differ("wallCount " + std::to_string(s));
    for (int w = 0; w < kWallSlots; ++w) {
      if (!sameWall(a.walls[s][w], b.walls[s][w])) {
        return differ("wall " + std::to_string(w) + " of sector " + std::to_string(s));
      }
    }
  }
  const Viewer& p = a.viewer;
  const Viewer& q = b.viewer;
  if (p.angle != q.angle || !sameFloat(p.x, q.x) || !sameFloat(p.previousX, q.previousX) ||
      !sameFloat(p.y, q.y) || !sameFloat(p.previousY, q.previousY) || p.sector != q.sector ||
      p.eyeHeight != q.eyeHeight) {
    return differ("viewer");
  }
  return ::testing::AssertionSuccess();
}

}  // namespace torvel::testing
