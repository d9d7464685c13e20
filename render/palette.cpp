// The palette file: 256 entries of red, green and blue, one byte each, written
// into the adapter's colour table. Short files read as zeros past their end,
// so every call sets all 256 entries.
#include "render/palette.h"

namespace torvel {

void loadPalette(Pc& pc, const char* name) {
  DataFile file = openDataFile(pc, name);
  for (int entry = 0; entry < 256; ++entry) {
    // The entry number goes out again before every entry, although the
    // adapter would have advanced by itself after the third component.
    selectPaletteEntry(pc, static_cast<uint8_t>(entry));
    for (int component = 0; component < 3; ++component)
      writePaletteComponent(pc, readByte(pc, file));
  }
  closeDataFile(pc, file);
}

}  // namespace torvel
