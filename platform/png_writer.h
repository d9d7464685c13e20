// PNG files of the screen: indexed 320x200 pictures and RGB renderings.
#pragma once

#include <cstdint>
#include <string>

namespace torvel {

// An 8-bit indexed PNG; pixels row by row, palette of 256 entries of 8-bit
// red, green, blue. Returns false and sets *error on failure.
bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string* error);

// An 8-bit RGB PNG; pixels row by row, 3 bytes each.
bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height,
                 std::string* error);

// A 6-bit colour component shown in 8 bits.
inline uint8_t expandComponent(uint8_t v) {
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace torvel
