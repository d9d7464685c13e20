// torvel: the viewer. Arguments are ignored.
#include <memory>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/pc.h"

int main() {
  torvel::MonotonicClock clock;
  auto pc = std::make_unique<torvel::Pc>(clock, nullptr);
  auto state = std::make_unique<torvel::SystemState>();
  return torvel::runProgram(*pc, *state);
}
