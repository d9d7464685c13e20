// The headless backend: scripted input, nothing shown.
#pragma once

#include "platform/pc.h"

namespace torvel {

// A backend that never delivers input: waiting for input ends the run.
class NullBackend final : public Backend {
 public:
  void poll(Pc&, PollReason) override {}
  void waitForInput(Pc&) override { throw ProgramExit{1, "no input"}; }
};

}  // namespace torvel
