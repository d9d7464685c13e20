// Helpers shared by the parts of the emulated PC core; not for other areas.
#pragma once

#include "platform/pc.h"

namespace torvel::detail {

// A boundary between two steps of the program: the pending timer event is
// delivered, then the backend gets its look at the machine.
inline void boundary(Pc& pc, PollReason reason) {
  serviceTimer(pc);
  if (pc.backend != nullptr) pc.backend->poll(pc, reason);
}

// Hands control to the backend until input may have arrived; with no
// backend no input can ever come, which ends the run.
inline void awaitInput(Pc& pc) {
  if (pc.backend == nullptr) throw ProgramExit{1, "no input"};
  pc.backend->waitForInput(pc);
}

void blankConsole(TextConsole& console);
void clearPixels(Pc& pc);

}  // namespace torvel::detail
