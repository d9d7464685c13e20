// Fuzz target: world source text. The text goes through the compiler of
// rvx build; what it produces goes through rvx check's reader and lint. A
// compiled world must be one the viewer's loader takes, with the numbers the
// compiler reported, and rvx check must find none of the problems that the
// compiler rules out. Source refusals must name a line of the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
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
  // The lint may see corner gaps, or a viewer or an outline on the edge of
  // what single precision tells apart, but none of the problems that the
  // compiler rules out.
  static const char* const ruledOut[] = {
      "is not a finite number",
      "exceeds xMax",
      "outside the tables",
      "does not have",
      "to its own sector",
      "has no counterpart",
      "has no walls",
      "magic:",
      "file: ends",
      "world: ",
      "scales to",
      "more than the 50",
      "viewer: angle",
      "is not one of the world's",
      "is not finite",
  };
  for (const std::string& problem : worldfile::findProblems(world)) {
    for (const char* ruled : ruledOut) {
      if (problem.find(ruled) != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
