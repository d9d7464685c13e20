// The console's 8x16 font: for each of the 256 console bytes, 16 rows of 8
// pixels, the leftmost pixel in the top bit. Made at build time from a PC
// console font, so the program needs no font file when it runs.
#pragma once

#include <cstdint>

namespace torvel::view {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

extern const uint8_t kConsoleFont[256][kGlyphHeight];

}  // namespace torvel::view
