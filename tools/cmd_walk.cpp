// rvx walk: turning and walking steps applied to a viewer of a world, and
// the state they end in.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/render_steps.h"
#include "tools/view_place.h"
#include "world/movement.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel::rvx {

// Places the viewer of a world at --view, applies the turns and moves in list order, and prints
// the x, y, angle and sector it ends in. Both options are required, and both are parsed before the
// world is loaded, so a bad command line is reported first.
int cmdWalk(int argc, char** argv) {
  const cli::Args args = cli::parseArgs(argc, argv, {"--view", "--steps"});
  cli::expectPositional(args, "walk", {"WORLD"});
  const cli::View view = cli::parseView(cli::required(args, "walk", "--view", "X,Y,ANGLE,SECTOR"));
  const std::vector<cli::Step> steps =
      cli::parseSteps(cli::required(args, "walk", "--steps", "LIST"), false);

  VirtualClock clock;
  NullBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto world = std::make_unique<WorldModel>();
  auto tables = std::make_unique<AngleTables>();
  // The tables are handed to moveViewer, so they are filled before the first step.
  buildTables(*tables);
  cli::loadWorldFile(*pc, *world, args.positional[0]);
  // A doubtful place is reported on standard error and the walk goes on, which keeps the warning
  // out of the result line.
  const std::string warning = viewplace::viewWarning(*world, view);
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  cli::applyView(*world, view);

  for (const cli::Step& step : steps) {
    if (step.kind == cli::Step::Kind::Turn) turnViewer(*world, step.value);
    if (step.kind == cli::Step::Kind::Move) moveViewer(*world, *tables, step.value);
  }
  const Viewer& v = world->viewer;
  // Nine significant digits are enough to read a 32-bit float back unchanged.
  std::printf("%.9g %.9g %d %d\n", static_cast<double>(v.x), static_cast<double>(v.y), v.angle,
              v.sector);
  return 0;
}

}  // namespace torvel::rvx
