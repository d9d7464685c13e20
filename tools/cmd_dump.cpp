// Placeholder: rvx dump is being written.
#include "tools/cli.h"
#include "tools/commands.h"

namespace torvel::rvx {
int cmdDump(int, char**) { throw cli::Failure("not built yet"); }
}  // namespace torvel::rvx
