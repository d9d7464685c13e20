// What a backend shows of the PC, computed without any window system:
// colours, the picture and the text console as 32-bit pixels (0x00RRGGBB),
// and where the image goes on the screen of the desktop or the page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace torvel::view {

// The console rendered with the 8x16 font: 640x400 pixels.
constexpr int kConsolePixelWidth = kTextColumns * 8;
constexpr int kConsolePixelHeight = kTextRows * 16;

// The colour table (6-bit components) as 0x00RRGGBB, each component v shown
// as (v << 2) | (v >> 4).
void colourTableToPixels(const ColourTable& table, uint32_t out[256]);

// The 320x200 picture: out[y * 320 + x] is the colour of pixel (x, y).
void renderPicture(const uint8_t* screenRows, const uint32_t colours[256], uint32_t* out);

// The console, 640x400: characters in colour-table entry 7 on entry 0; the
// cursor, an underline on the cursor's cell, when `cursorShown`.
void renderConsole(const TextConsole& console, const uint32_t colours[256], bool cursorShown,
                   uint32_t* out);

// 0x00RRGGBB pixels to 3 bytes each, for PNG files.
void pixelsToRgb(const uint32_t* pixels, size_t count, uint8_t* rgb);

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// The largest rectangle of shape aspectW:aspectH that fits a window of
// windowW x windowH, centred (the rest is black bars).
Rect letterbox(int windowW, int windowH, int aspectW, int aspectH);

// The nearest-neighbour prescale factor for one axis: the smallest whole
// multiple of `source` that reaches `target` (at least 1, at most `maxFactor`),
// so the following linear scale only ever shrinks a little.
int prescaleFactor(int target, int source, int maxFactor);

// The shape the image is shown in: the PC's tall pixels give 4:3; square
// pixels show 320x200 as 8:5.
struct Aspect {
  int w;
  int h;
};
Aspect displayAspect(bool squarePixels);

// The first window size: the largest whole multiple of the image's shape
// (320x240, or 320x200 with square pixels), up to four times, that fits
// inside the usable area of the desktop less room for a title bar.
struct Size {
  int w;
  int h;
  bool operator==(const Size&) const = default;
};
Size initialWindowSize(int usableW, int usableH, bool squarePixels);

// How long each phase of the cursor's blink lasts, and whether it shows at
// time `nanoseconds`.
constexpr uint64_t kCursorBlinkPhaseNanoseconds = 229'000'000;  // 16 frames at 70 Hz
bool cursorPhaseOn(uint64_t nanoseconds);

}  // namespace torvel::view
