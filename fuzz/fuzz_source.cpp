// Fuzz target: world source text. The text goes through the compiler of
// rvx build; what it produces goes through rvx check's reader and lint. A
// compiled world must be one the viewer's loader takes, with the numbers the
// compiler reported, and its source refusals must name a line of the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/world_file.h"
#include "tools/world_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  worldsource::CompiledWorld compiled;
  try {
    compiled = worldsource::compileWorldSource(text);
  } catch (const worldsource::SourceError& error) {
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (error.line < 1 || error.line > lines || error.reason.empty()) __builtin_trap();
    (void)worldsource::describeError("fuzz.world", error);
    return 0;
  }

  const worldfile::WorldFile world = worldfile::parseWorldBytes(compiled.file);
  if (!world.magicOk || world.truncated || world.trailingBytes != 0) __builtin_trap();
  if (!worldfile::loaderRefusals(world).empty()) __builtin_trap();
  if (world.sectorCount != compiled.sectorCount) __builtin_trap();
  if (worldfile::deriveCeiling(world).ceilingHeight != compiled.ceilingHeight) __builtin_trap();
  (void)worldfile::findProblems(world);
  return 0;
}
