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
#include "render/tables.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/render_steps.h"
#include "world/movement.h"
#include "world/world_model.h"

namespace torvel::rvx {

// Applies turns and moves to a viewer placed in a loaded world and prints where it ends up,
// without drawing. Both options are required and parsed before the machine is built. The steps run
// strictly in list order on one viewer, each starting from the state the last one left.
int cmdWalk(int argc, char** argv) {
  const cli::Args args = cli::parseArgs(argc, argv, {"--view", "--steps"});
  if (args.positional.size() != 1)
    throw cli::Failure("walk takes one WORLD file, then options (see rvx --help)");
  const std::optional<std::string> viewText = args.get("--view");
  if (!viewText) throw cli::Failure("walk needs --view X,Y,ANGLE,SECTOR");
  const std::optional<std::string> list = args.get("--steps");
  if (!list) throw cli::Failure("walk needs --steps LIST");
  const cli::View view = cli::parseView(*viewText);
  // With false the parser refuses frame and quality, so the loop below needs to handle only two
  // kinds.
  const std::vector<cli::Step> steps = cli::parseSteps(*list, false);

  VirtualClock clock;
  NullBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto world = std::make_unique<WorldModel>();
  auto tables = std::make_unique<AngleTables>();
  buildTables(*tables);
  cli::loadWorldFile(*pc, *world, args.positional[0]);
  // Must follow the load, or the file's viewer would take its place.
  cli::applyView(*world, view);

  for (const cli::Step& step : steps) {
    if (step.kind == cli::Step::Kind::Turn) turnViewer(*world, step.value);
    if (step.kind == cli::Step::Kind::Move) moveViewer(*world, *tables, step.value);
  }
  const Viewer& v = world->viewer;
  // Nine significant digits are enough to tell any two 32-bit floats apart.
  std::printf("%.9g %.9g %d %d\n", static_cast<double>(v.x), static_cast<double>(v.y), v.angle,
              v.sector);
  // Output that cannot be written gives 1, apart from the 2 that rvx returns for a Failure.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace torvel::rvx
