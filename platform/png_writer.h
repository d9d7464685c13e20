// PNG files of the screen: indexed 320x200 pictures and RGB renderings.
//
// A failure is one line in *error, naming the file and the reason in the
// shared wording ("cannot write 'out.png': No space left on device"); nothing
// is printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace torvel {

// The bytes of an 8-bit indexed PNG; pixels row by row, palette of 256
// entries of 8-bit red, green, blue. False with the reason (no file name) in
// *reason.
bool encodeIndexedPng(const uint8_t* pixels, int width, int height, const uint8_t (*palette)[3],
                      std::vector<uint8_t>& png, std::string* reason);
// The bytes of an 8-bit RGB PNG; pixels row by row, 3 bytes each.
bool encodeRgbPng(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& png,
                  std::string* reason);

// The PNG written to `path` through a temporary file renamed into place, so
// that a failure leaves an old file whole; "-" is standard output.
bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string* error);
bool writeRgbPng(const std::string& path, const uint8_t* rgb, int width, int height,
                 std::string* error);

// The PNG written to an open output, which the caller commits.
bool writeIndexedPng(fileio::AtomicOutput& out, const uint8_t* pixels, int width, int height,
                     const uint8_t (*palette)[3], std::string* error);
bool writeRgbPng(fileio::AtomicOutput& out, const uint8_t* rgb, int width, int height,
                 std::string* error);

// A 6-bit colour component shown in 8 bits.
inline uint8_t expandComponent(uint8_t v) {
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace torvel
