// Helpers of the end-to-end tests: a fresh folder per test and world files
// built byte by byte.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "world/world_format.h"

namespace torvel::testing {

// A new temporary folder, the current one for the life of the object.
using FreshFolder = InScratchFolder;

// Little-endian bytes of a world file.
class WorldBytes {
 public:
  WorldBytes& text(const char* s) {
    bytes.insert(bytes.end(), s, s + std::strlen(s));
    return *this;
  }
  WorldBytes& i16(int16_t v) { return raw(&v, 2); }
  WorldBytes& i32(int32_t v) { return raw(&v, 4); }
  WorldBytes& f32(float v) { return raw(&v, 4); }
  WorldBytes& zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // A wall record in file order (worldformat::kWallRecordBytes).
  WorldBytes& wall(int32_t xMin, int32_t xMax, float slope, float intercept, int16_t neighbour) {
    i32(xMin)
        .i32(xMax)
        .zeros(worldformat::kWallSpareAfterBounds)
        .f32(slope)
        .f32(intercept)
        .zeros(worldformat::kWallSpareAfterLine);
    return i16(neighbour);
  }
  WorldBytes& viewer(int16_t angle, float x, float y, int16_t sector) {
    return i16(angle).f32(x).f32(x).f32(y).f32(y).i16(sector);
  }
  void write(const char* path) const {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<uint8_t> bytes;

 private:
  WorldBytes& raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
};

// One diamond-shaped room, |x| + |y| <= 100, floor height 1, the viewer at
// (-20.5, 5.25) heading along +x. No wall is parallel to the x axis, so steps
// along it meet none of them.
inline void writeDiamondWorld(const char* path) {
  WorldBytes w;
  w.text(worldformat::kMagic).i16(1);
  w.i16(1).i16(4);
  w.wall(-100, 0, 1.0f, 100.0f, 0);
  w.wall(0, 100, -1.0f, 100.0f, 0);
  w.wall(0, 100, 1.0f, -100.0f, 0);
  w.wall(-100, 0, -1.0f, -100.0f, 0);
  w.i16(0).viewer(0, -20.5f, 5.25f, 1);
  w.write(path);
}

inline std::vector<uint8_t> fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> fileLines(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace torvel::testing
