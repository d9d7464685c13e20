// rvx build SOURCE -o WORLD.rvx: compiles a world source into a world file.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "tools/world_source.h"

namespace torvel::rvx {

// Returns 1 when the source does not compile, while usage and file errors leave as a Failure.
// Problems found in the finished world are only warnings and still return 0.
int cmdBuild(int argc, char** argv) {
  cli::Args args = cli::parseArgs(argc, argv, {"-o"});
  if (args.positional.size() != 1 || !args.has("-o"))
    throw cli::Failure("usage: rvx build SOURCE -o WORLD.rvx");
  const std::string sourceName = args.positional[0];
  // The dereference relies on the has() test above: "-o" is declared as valued, so if present it
  // has an entry in values.
  const std::string outName = *args.get("-o");
  std::vector<uint8_t> bytes = cli::readWholeFile(sourceName);
  std::string text(bytes.begin(), bytes.end());

  worldsource::CompiledWorld world;
  try {
    // Compiling comes before the output is opened, so a source error leaves an existing world file
    // untouched.
    world = worldsource::compileWorldSource(text);
  } catch (const worldsource::SourceError& error) {
    std::fprintf(stderr, "%s\n", worldsource::describeError(sourceName, error).c_str());
    return 1;
  }

  std::ofstream out(outName, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(world.file.data()), world.file.size());
  out.close();
  // One test after close covers a failed open, a failed write and a failed final flush, since each
  // leaves the stream in a failed state.
  if (!out) throw cli::Failure("cannot write " + outName);

  // Sector numbers count from 1 and sectorNames from 0, hence the - 1; a ceilingSector of 0 means
  // that no sector set the ceiling.
  if (world.ceilingSector > 0)
    std::printf("ceilingHeight %d (800 x the stored floor height %d of sector %d '%s')\n",
                world.ceilingHeight, world.ceilingStoredHeight, world.ceilingSector,
                world.sectorNames[world.ceilingSector - 1].c_str());
  else
    std::printf("ceilingHeight 0 (no sector has a positive floor)\n");
  std::printf(
      "%s: %d sectors, %d walls (%d of them openings), %d items, viewer in sector %d '%s'\n",
      outName.c_str(), world.sectorCount, world.wallCount, world.openingCount, world.itemCount,
      world.viewerSector, world.sectorNames[world.viewerSector - 1].c_str());
  // The format takes any coordinates, but a ray can slip between two walls
  // whose single-precision lines miss each other at their corner; say so.
  std::vector<std::string> problems =
      worldfile::findProblems(worldfile::parseWorldBytes(world.file));
  if (!problems.empty()) {
    std::printf("warning: rvx check finds %zu problems, the first: %s\n", problems.size(),
                problems.front().c_str());
    for (const std::string& problem : problems) {
      // This matches the wording of the corner message from findProblems, so the two must change
      // together. The break prints the hint once, however many corners have gaps.
      if (problem.find("corner gap") == std::string::npos) continue;
      std::printf(
          "  (walls meet exactly where the vertices are whole numbers and each edge's slope is "
          "a whole number or a fraction over a power of two)\n");
      break;
    }
  }
  return 0;
}

}  // namespace torvel::rvx
