// The display adapter: modes, the colour table and the 320x200 screen memory.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/recorder.h"

namespace torvel {
namespace {

// Entries 0-15: the sixteen text colours.
constexpr uint8_t kTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// A colour of the hue wheel: hue 0..23, full strength 63.
void hueColour(int hue, uint8_t out[3]) {
  const int sector = hue / 4;           // six sectors of four steps
  const int rise = (hue % 4) * 63 / 4;  // 0, 15, 31, 47
  const int fall = 63 - rise;
  const int table[6][3] = {{63, rise, 0}, {fall, 63, 0}, {0, 63, rise},
                           {0, fall, 63}, {rise, 0, 63}, {63, 0, fall}};
  for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(table[sector][c]);
}

}  // namespace

void loadDefaultColours(ColourTable& table, DisplayMode mode) {
  (void)mode;  // every mode starts from the same table
  std::memset(table.rgb, 0, sizeof table.rgb);
  std::memcpy(table.rgb, kTextColours, sizeof kTextColours);
  // 16-31: a grey ramp from black to white.
  for (int i = 0; i < 16; ++i) {
    const auto grey = static_cast<uint8_t>((i * 63 + 7) / 15);
    table.rgb[16 + i][0] = table.rgb[16 + i][1] = table.rgb[16 + i][2] = grey;
  }
  // 32-247: 24 hues, each at three strengths and three degrees of whiteness.
  int index = 32;
  for (int strength = 0; strength < 3; ++strength) {
    for (int whiteness = 0; whiteness < 3; ++whiteness) {
      for (int hue = 0; hue < 24; ++hue) {
        uint8_t full[3];
        hueColour(hue, full);
        for (int c = 0; c < 3; ++c) {
          const int pale = full[c] + (63 - full[c]) * whiteness / 4;  // toward white
          table.rgb[index][c] = static_cast<uint8_t>(pale * (3 - strength) / 3);
        }
        ++index;
      }
    }
  }
  // 248-255 stay black.
  table.writeIndex = 0;
  table.writeComponent = 0;
}

namespace detail {

void clearPixels(Pc& pc) {
  std::memset(pc.screenStore, 0, sizeof pc.screenStore);
  ++pc.screenGeneration;
}

}  // namespace detail

void setDisplayMode(Pc& pc, DisplayMode mode) {
  detail::boundary(pc, PollReason::Other);
  if (pc.mode == mode) return;
  if (pc.recorder != nullptr && pc.mode == DisplayMode::Graphics320x200)
    pc.recorder->leavingPicture(pc);
  pc.mode = mode;
  detail::blankConsole(pc.console);
  detail::clearPixels(pc);
  loadDefaultColours(pc.colours, mode);
  ++pc.screenGeneration;
  if (pc.backend != nullptr) pc.backend->displayModeChanged(pc);
}

void selectPaletteEntry(Pc& pc, uint8_t index) {
  detail::boundary(pc, PollReason::Other);
  pc.colours.writeIndex = index;
  pc.colours.writeComponent = 0;
}

void writePaletteComponent(Pc& pc, uint8_t value) {
  detail::boundary(pc, PollReason::Other);
  ColourTable& t = pc.colours;
  if (t.writeComponent > 2) t.writeComponent = 0;
  t.rgb[t.writeIndex][t.writeComponent] = value & 0x3Fu;
  if (++t.writeComponent == 3) {
    t.writeComponent = 0;
    ++t.writeIndex;  // wraps from 255 to 0
  }
  ++pc.screenGeneration;
}

uint8_t pixelAt(const Pc& pc, int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  return pc.screenStore[detail::screenOffset(x, y)];
}

namespace {

// Transposes an 8x8 block of bytes held as eight words (byte j of word i is
// element (i, j)) by swapping ever larger sub-blocks across the diagonal.
inline void transpose8x8(uint64_t (&a)[8]) {
  for (int i = 0; i < 8; i += 2) {
    const uint64_t t = ((a[i] >> 8) ^ a[i + 1]) & 0x00FF00FF00FF00FFull;
    a[i + 1] ^= t;
    a[i] ^= t << 8;
  }
  for (int i : {0, 1, 4, 5}) {
    const uint64_t t = ((a[i] >> 16) ^ a[i + 2]) & 0x0000FFFF0000FFFFull;
    a[i + 2] ^= t;
    a[i] ^= t << 16;
  }
  for (int i = 0; i < 4; ++i) {
    const uint64_t t = ((a[i] >> 32) ^ a[i + 4]) & 0x00000000FFFFFFFFull;
    a[i + 4] ^= t;
    a[i] ^= t << 32;
  }
}

}  // namespace

void copyScreenRows(const Pc& pc, uint8_t* out) {
  static_assert(kScreenWidth % 8 == 0 && kScreenHeight % 8 == 0);
  if constexpr (std::endian::native == std::endian::little) {
    // 8x8 tiles: eight column pieces in, eight row pieces out.
    for (int x = 0; x < kScreenWidth; x += 8) {
      for (int y = 0; y < kScreenHeight; y += 8) {
        uint64_t block[8];
        for (int i = 0; i < 8; ++i) {
          std::memcpy(&block[i], pc.screenStore + detail::screenOffset(x + i, y), 8);
        }
        transpose8x8(block);
        for (int j = 0; j < 8; ++j) std::memcpy(out + (y + j) * kScreenWidth + x, &block[j], 8);
      }
    }
  } else {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t* column = pc.screenStore + detail::screenOffset(x, 0);
      for (int y = 0; y < kScreenHeight; ++y) out[y * kScreenWidth + x] = column[y];
    }
  }
}

}  // namespace torvel
