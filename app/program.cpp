// Placeholder: the program flow is being written.
#include "app/program.h"

namespace torvel {
int runProgram(Pc&, SystemState&) { return 0; }
}  // namespace torvel
