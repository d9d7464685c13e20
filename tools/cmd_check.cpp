// rvx check WORLD|SOURCE: lints a world file, or the file a world source
// compiles to. Every problem is one line that starts with where it is
// ("sector 3 wall 2: ..."), in file order; the checks are in world_lint.cpp.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/world_file.h"
#include "tools/world_input.h"
#include "tools/world_lint.h"

namespace torvel::rvx {

int cmdCheck(int argc, char** argv) {
  const cli::Args args = cli::parseArgs(argc, argv, {});
  cli::expectPositional(args, "check", {"WORLD"});
  const std::string& path = args.positional[0];
  const worldinput::WorldInput input = worldinput::readWorldInput(path);
  const worldfile::WorldFile world = worldfile::parseWorldBytes(input.bytes);
  const std::vector<worldlint::Problem> problems = worldlint::findProblems(world, input.names);
  for (const worldlint::Problem& p : problems) std::printf("%s\n", p.text.c_str());
  std::string error;
  if (!fileio::finishStdout(error)) throw cli::Failure(error);  // the problems were not all shown
  const std::string shown = fileio::quotedInput(path);
  if (problems.empty()) {
    std::fprintf(stderr, "rvx: %s has no problems\n", shown.c_str());
    return 0;
  }
  std::fprintf(stderr, "rvx: %s has %zu problem%s\n", shown.c_str(), problems.size(),
               problems.size() == 1 ? "" : "s");
  return 1;
}

}  // namespace torvel::rvx
