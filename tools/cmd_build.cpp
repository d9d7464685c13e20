// rvx build SOURCE -o WORLD: compiles a world source into a world file.
#include <cstdio>
#include <string>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "tools/world_source.h"

namespace torvel::rvx {

int cmdBuild(int argc, char** argv) {
  cli::Args args = cli::parseArgs(argc, argv, {"-o"});
  cli::expectPositional(args, "build", {"SOURCE"});
  const std::string sourceName = args.positional[0];
  const std::string outName = cli::required(args, "build", "-o", "WORLD");
  cli::checkOutput(outName, {sourceName});
  std::vector<uint8_t> bytes = cli::readInput(sourceName, fileio::kAnySource);
  std::string text(bytes.begin(), bytes.end());

  worldsource::CompiledWorld world;
  try {
    world = worldsource::compileWorldSource(text);
  } catch (const worldsource::SourceError& error) {
    throw cli::Failure(worldsource::describeError(sourceName, error));
  }

  cli::OutputFile out(outName);
  out.write(world.file.data(), world.file.size());
  out.commit();

  std::FILE* report = cli::reportStream(outName);
  if (world.ceilingSector > 0)
    std::fprintf(report, "ceilingHeight %d (800 x the stored floor height %d of sector %d '%s')\n",
                 world.ceilingHeight, world.ceilingStoredHeight, world.ceilingSector,
                 world.sectorNames[world.ceilingSector - 1].c_str());
  else
    std::fprintf(report, "ceilingHeight 0 (no sector has a positive floor)\n");
  auto s = [](int n) { return n == 1 ? "" : "s"; };
  std::fprintf(
      report,
      "%s: %d sector%s, %d wall%s (%d of them opening%s), %d item%s, viewer in sector %d '%s'\n",
      cli::shownOutput(outName).c_str(), world.sectorCount, s(world.sectorCount), world.wallCount,
      s(world.wallCount), world.openingCount, s(world.openingCount), world.itemCount,
      s(world.itemCount), world.viewerSector, world.sectorNames[world.viewerSector - 1].c_str());
  // The format takes any coordinates, but a ray can slip between two walls
  // whose single-precision lines miss each other at their corner; say so.
  std::vector<std::string> problems =
      worldfile::findProblems(worldfile::parseWorldBytes(world.file));
  if (!problems.empty()) {
    std::fprintf(report, "warning: rvx check finds %zu problem%s, the first: %s\n", problems.size(),
                 problems.size() == 1 ? "" : "s", problems.front().c_str());
    for (const std::string& problem : problems) {
      if (problem.find("corner gap") == std::string::npos) continue;
      std::fprintf(
          report,
          "  (walls meet exactly where the vertices are whole numbers and each edge's slope is "
          "a whole number or a fraction over a power of two)\n");
      break;
    }
  }
  return 0;
}

}  // namespace torvel::rvx
