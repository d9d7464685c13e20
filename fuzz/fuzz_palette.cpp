// Fuzz target: a palette file from anyone. The file is loaded into the
// adapter's colour table, which must then hold exactly the low 6 bits of the
// file's first 768 bytes, zeros past the end of a short file. The colours the
// tools give PNG pictures from the same file must be those the adapter shows:
// they may depend on the low 6 bits of each byte only.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "render/palette.h"
#include "tools/cli.h"

namespace {

torvel::fuzz::ScratchFile& scratch() {
  static torvel::fuzz::ScratchFile file{"grad.pal"};
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvel;
  scratch().write(data, size);
  VirtualClock clock;
  Pc pc(clock, nullptr);
  setDisplayMode(pc, DisplayMode::Graphics320x200);
  loadPalette(pc, scratch().path());
  for (size_t i = 0; i < 768; ++i) {
    const uint8_t expected = i < size ? static_cast<uint8_t>(data[i] & 63) : 0;
    if (pc.colours.rgb[i / 3][i % 3] != expected) __builtin_trap();
  }

  uint8_t fromFile[256][3];
  cli::pngPalette(std::string(scratch().path()), fromFile);
  scratch().write(&pc.colours.rgb[0][0], sizeof pc.colours.rgb);
  uint8_t fromAdapter[256][3];
  cli::pngPalette(std::string(scratch().path()), fromAdapter);
  if (std::memcmp(fromFile, fromAdapter, sizeof fromFile) != 0) __builtin_trap();
  return 0;
}
