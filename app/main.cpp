// torvel: the viewer. Arguments are ignored. Runs in a desktop window when
// the window backend is built, else without a display.
#include <cstdio>
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/pc.h"
#ifdef TORVEL_HAVE_SDL
#include "platform/sdl/window.h"
#endif

int main() {
#ifdef TORVEL_HAVE_SDL
  std::string error;
  std::unique_ptr<torvel::sdl::Window> window = torvel::sdl::Window::open(&error);
  if (!window) {
    std::fprintf(stderr, "torvel: %s\n", error.c_str());
    return 1;
  }
  torvel::MonotonicClock clock;
  auto pc = std::make_unique<torvel::Pc>(clock, window.get());
  auto state = std::make_unique<torvel::SystemState>();
  return window->run([&] { return torvel::runProgram(*pc, *state); });
#else
  torvel::MonotonicClock clock;
  auto pc = std::make_unique<torvel::Pc>(clock, nullptr);
  auto state = std::make_unique<torvel::SystemState>();
  return torvel::runProgram(*pc, *state);
#endif
}
