// rvx build SOURCE -o WORLD: compiles a world source into a world file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "tools/world_input.h"
#include "tools/world_lint.h"
#include "tools/world_source.h"

namespace torvel::rvx {
namespace {

// Nine significant digits are enough to tell any two single-precision values apart, and %g drops
// trailing zeros, so 0.5 stays "0.5".
std::string shownNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// One line for each vertex the compiler moved to fit the world file, then how
// many and how far.
void reportMoves(std::FILE* report, const std::string& sourceName,
                 const worldsource::CompiledWorld& world) {
  if (world.moves.empty()) return;
  const std::string shown = worldsource::shownSourceName(sourceName);
  double farthest = 0.0;
  for (const worldsource::VertexMove& m : world.moves) {
    std::string sectors;
    // Sector numbers count from 1 while sectorNames is indexed from 0, hence the subtraction here
    // and in the reports below.
    for (int s : m.sectors)
      sectors += (sectors.empty() ? "" : ", ") + std::string("'") +
                 world.sectorNames[static_cast<size_t>(s) - 1] + "'";
    std::fprintf(report, "%s:%d: moved (%s, %s) to (%s, %s) in %s %s: %s\n", shown.c_str(), m.line,
                 shownNumber(m.fromX).c_str(), shownNumber(m.fromY).c_str(),
                 shownNumber(m.toX).c_str(), shownNumber(m.toY).c_str(),
                 m.sectors.size() == 1 ? "sector" : "sectors", sectors.c_str(), m.why.c_str());
    // Only the x distance counts, matching the "in x" of the summary line: a move from 10.4 to 10
    // adds 0.4 whatever happened to y.
    farthest = std::max(farthest, std::fabs(m.toX - m.fromX));
  }
  std::fprintf(report,
               "moved %zu vert%s to fit the world file (whole x, no wall parallel to the y axis), "
               "none by more than %s in x\n",
               world.moves.size(), world.moves.size() == 1 ? "ex" : "ices",
               shownNumber(farthest).c_str());
}

}  // namespace

int cmdBuild(int argc, char** argv) {
  cli::Args args = cli::parseArgs(argc, argv, {"-o"});
  cli::expectPositional(args, "build", {"SOURCE"});
  const std::string sourceName = args.positional[0];
  const std::string outName = cli::required(args, "build", "-o", "WORLD");
  // Comes before the source is read, so an output that is the source itself is refused before any
  // work is done.
  cli::checkOutput(outName, {sourceName});
  std::vector<uint8_t> bytes = cli::readInput(sourceName, fileio::kAnySource);
  std::string text(bytes.begin(), bytes.end());

  worldsource::CompiledWorld world;
  try {
    // The whole world is compiled in memory before the output is opened, so an error in the source
    // leaves an existing world file as it was.
    world = worldsource::compileWorldSource(text);
  } catch (const worldsource::SourceError& error) {
    throw cli::Failure(worldsource::describeError(sourceName, error));
  }

  cli::OutputFile out(outName);
  out.write(world.file.data(), world.file.size());
  // Committed before anything is reported, so the lines below are printed only for a world that
  // was really written.
  out.commit();

  // With the world going to standard output, the report moves to standard error; otherwise its
  // text would end up among the world's bytes.
  std::FILE* report = cli::reportStream(outName);
  reportMoves(report, sourceName, world);
  if (!world.ceilingNote.empty()) std::fprintf(report, "%s\n", world.ceilingNote.c_str());
  // Sector 0 means that no floor set the ceiling, and it must not reach the name lookup, where it
  // would give index -1.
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
  const worldinput::WorldNames names(sourceName, world);
  // Parses the finished bytes again instead of using the compiler's own data, so the check sees
  // the values as the file stores them, after rounding to single precision.
  const std::vector<worldlint::Problem> problems =
      worldlint::findProblems(worldfile::parseWorldBytes(world.file), names);
  // Problems are only a warning: the world is already committed and the command still returns 0.
  if (!problems.empty()) {
    std::fprintf(report, "warning: rvx check finds %zu problem%s, the first: %s\n", problems.size(),
                 problems.size() == 1 ? "" : "s", problems.front().text.c_str());
    for (const worldlint::Problem& problem : problems) {
      // The hint helps only with corner gaps, so the list is searched for one, which need not be
      // the first problem shown above. The break keeps the hint to one line however many gaps
      // there are.
      if (problem.kind != worldlint::Kind::CornerGap) continue;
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
