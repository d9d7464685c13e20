// torvel: the viewer. Arguments are ignored. Runs in a desktop window when
// the window backend is built, else without a display. With TORVEL_RECORD
// set to a file name, the session is recorded there as an `rvx play` script.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/recorder.h"
#ifdef TORVEL_HAVE_SDL
#include "platform/sdl/window.h"
#endif

namespace {

// The session's recording, when TORVEL_RECORD names a file.
struct Recording {
  std::unique_ptr<torvel::FileRecordingSink> sink;
  std::unique_ptr<torvel::SessionRecorder> recorder;

  void attach(torvel::Pc& pc) {
    const char* path = std::getenv("TORVEL_RECORD");
    if (path == nullptr || *path == '\0') return;
    sink = std::make_unique<torvel::FileRecordingSink>(path, "torvel");
    if (!sink->ok()) return;
    recorder = std::make_unique<torvel::SessionRecorder>(*sink);
    pc.recorder = recorder.get();
  }
  void finish(torvel::Pc& pc) {
    if (recorder) recorder->finish(pc);
  }
};

}  // namespace

int main() {
  torvel::MonotonicClock clock;
  Recording recording;
#ifdef TORVEL_HAVE_SDL
  std::string error;
  std::unique_ptr<torvel::sdl::Window> window = torvel::sdl::Window::open(&error);
  if (!window) {
    std::fprintf(stderr, "torvel: %s\n", error.c_str());
    return 1;
  }
  auto pc = std::make_unique<torvel::Pc>(clock, window.get());
  auto state = std::make_unique<torvel::SystemState>();
  recording.attach(*pc);
  return window->run([&] {
    int status = torvel::runProgram(*pc, *state);
    recording.finish(*pc);
    return status;
  });
#else
  auto pc = std::make_unique<torvel::Pc>(clock, nullptr);
  auto state = std::make_unique<torvel::SystemState>();
  recording.attach(*pc);
  int status = torvel::runProgram(*pc, *state);
  recording.finish(*pc);
  return status;
#endif
}
