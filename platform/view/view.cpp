/*
 * Turns the PC's display state into desktop pixels and works out where they go. The 256 colours
 * made by colourTableToPixels feed both renderPicture and renderConsole, and pixelsToRgb repacks
 * pixels as bytes. The sizing functions work from their arguments alone, and nothing here keeps
 * state between calls.
 */
#include "platform/view/view.h"

#include <algorithm>

#include "platform/png_writer.h"
#include "platform/view/console_font.h"

namespace torvel::view {

void colourTableToPixels(const ColourTable& table, uint32_t out[256]) {
  for (int i = 0; i < 256; ++i) {
    out[i] = uint32_t(expandComponent(table.rgb[i][0])) << 16 |
             uint32_t(expandComponent(table.rgb[i][1])) << 8 | expandComponent(table.rgb[i][2]);
  }
}

void renderPicture(const uint8_t* screenRows, const uint32_t colours[256], uint32_t* out) {
  // Rows lie end to end without padding, and a byte index cannot leave the 256 colours.
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) out[i] = colours[screenRows[i]];
}

void renderConsole(const TextConsole& console, const uint32_t colours[256], bool cursorShown,
                   uint32_t* out) {
  const uint32_t ink = colours[7];
  const uint32_t paper = colours[0];
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const uint8_t* glyph = kConsoleFont[console.cells[row][column]];
      bool cursorHere = cursorShown && console.cursorVisible && row == console.cursorRow &&
                        column == console.cursorColumn;
      for (int line = 0; line < kGlyphHeight; ++line) {
        uint8_t bits = glyph[line];
        // The adapter's usual cursor: scan lines 13 and 14 of the cell.
        if (cursorHere && (line == 13 || line == 14)) bits = 0xFF;
        uint32_t* p = out + size_t(row * kGlyphHeight + line) * kConsolePixelWidth +
                      size_t(column * kGlyphWidth);
        for (int bit = 0; bit < kGlyphWidth; ++bit) p[bit] = (bits & (0x80 >> bit)) ? ink : paper;
      }
    }
  }
}

void pixelsToRgb(const uint32_t* pixels, size_t count, uint8_t* rgb) {
  for (size_t i = 0; i < count; ++i) {
    rgb[3 * i] = uint8_t(pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(pixels[i]);
  }
}

Rect letterbox(int windowW, int windowH, int aspectW, int aspectH) {
  if (windowW <= 0 || windowH <= 0 || aspectW <= 0 || aspectH <= 0) return {};
  // The smaller limit wins on each axis; 64-bit products cannot overflow. A 1920x1080 window at
  // 4:3 gives w = min(1920, 1440), h = min(1080, 1440), so 1440x1080 at x = 240.
  const int64_t w = std::min<int64_t>(windowW, int64_t(windowH) * aspectW / aspectH);
  const int64_t h = std::min<int64_t>(windowH, int64_t(windowW) * aspectH / aspectW);
  Rect r;
  r.w = int(w);
  r.h = int(h);
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

int prescaleFactor(int target, int source, int maxFactor) {
  if (source <= 0 || target <= source) return 1;
  // Rounds up: 200 to 1080 gives 1279 / 200 = 6. The inner max keeps clamp's bounds in order when
  // maxFactor is below 1.
  int factor = (target + source - 1) / source;
  return std::clamp(factor, 1, std::max(1, maxFactor));
}

Aspect displayAspect(bool squarePixels) {
  return squarePixels ? Aspect{8, 5} : Aspect{4, 3};
}

Size initialWindowSize(int usableW, int usableH, bool squarePixels) {
  const int unitW = 320;
  const int unitH = squarePixels ? 200 : 240;
  // Room for a title bar.
  const int availableW = usableW;
  const int availableH = usableH - 48;
  // A usable 1366x768 leaves 720 lines, so 4:3 stops at 3, giving 960x720. Scale 1 is returned
  // even if it does not fit.
  int scale = 4;
  while (scale > 1 && (unitW * scale > availableW || unitH * scale > availableH)) --scale;
  return {unitW * scale, unitH * scale};
}

bool cursorPhaseOn(uint64_t nanoseconds) {
  // Even phases show the cursor: 300 ms is in phase 1, hidden.
  return (nanoseconds / kCursorBlinkPhaseNanoseconds) % 2 == 0;
}

}  // namespace torvel::view
