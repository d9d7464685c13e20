// The machine as a whole: power-on state and program end.
#include "platform/pc.h"

#include "platform/pc_internal.h"

namespace torvel {

Pc::Pc(Clock& c, Backend* b) : clock(&c), backend(b) {
  detail::blankConsole(console);
  loadDefaultColours(colours, mode);
}

Pc::~Pc() {
  if (openFile != nullptr) std::fclose(openFile);
}

void endProgram(Pc& pc) {
  if (pc.openFile != nullptr) {
    std::fclose(pc.openFile);
    pc.openFile = nullptr;
    pc.fileOpen = false;
  }
  detail::boundary(pc, PollReason::Other);
  throw ProgramExit{0, {}};
}

}  // namespace torvel
