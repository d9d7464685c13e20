// rvx play SCRIPT [--state]: the whole program, headless, input from SCRIPT.
#include <cstdio>
#include <string>

#include "platform/headless/script.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/play_script.h"

namespace torvel::rvx {

int cmdPlay(int argc, char** argv) {
  cli::Args args = cli::parseArgs(argc, argv, {}, {"--state"});
  if (args.positional.size() != 1) throw cli::Failure("usage: rvx play SCRIPT [--state]");
  const std::string& path = args.positional[0];
  std::vector<uint8_t> bytes = cli::readWholeFile(path);

  Script script;
  try {
    script = parseScript(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
  } catch (const ScriptError& error) {
    throw cli::Failure(error.what());
  }

  PlayOptions options;
  options.echo = stdout;
  options.warnings = stderr;
  PlayResult result = runScript(script, options);
  if (args.has("--state")) std::fputs(describeState(result).c_str(), stdout);
  std::fflush(stdout);
  if (!result.message.empty()) std::fprintf(stderr, "rvx play: %s\n", result.message.c_str());
  if (result.unusedEvents > 0)
    std::fprintf(stderr, "rvx play: %s:%d: the program ended before this event (%d unused)\n",
                 path.c_str(), result.firstUnusedLine, result.unusedEvents);
  return result.status;
}

}  // namespace torvel::rvx
