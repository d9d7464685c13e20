// torvel: the viewer. `torvel --help` and `torvel --version` answer before
// anything is opened or created; any other argument is named and ignored.
// Runs in a desktop window when the window backend is built, else without a
// display. With TORVEL_RECORD set to a file name, the session is recorded
// there as an `rvx play` script.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/pc.h"
#include "platform/recorder.h"
#include "torvel_version.h"
#ifdef TORVEL_HAVE_SDL
#include "platform/sdl/window.h"
#endif

namespace {

constexpr const char kUsage[] =
    "usage: torvel [--help | --version]\n"
    "\n"
    "TORVEL shows a small world of rooms from the inside, as you walk through it.\n"
    "It reads the world 'tsunami.rvx' and the palette 'grad.pal' from the current\n"
    "folder; a missing one is created empty (an empty world shows \"Invalid File\n"
    "Format\", an empty palette is all black). \"rvx build\" makes a world from its\n"
    "source and \"rvx palette\" a palette.\n"
    "\n"
    "It asks for the quality first (type 1, 2 or 3 and Enter), then Enter starts\n"
    "play and Escape ends the program.\n"
    "\n"
    "Controls in play:\n"
    "  mouse          left and right turn, forward and back walk\n"
    "  arrow keys     Up and Down walk, Left and Right turn\n"
    "  1, 2, 3        quality: 1 the best picture, 3 the fastest\n"
    "  Escape         ends play; the closing screen shows the frame rates\n"
#ifdef TORVEL_HAVE_SDL
    "\n"
    "In the window:\n"
    "  Alt+Enter      full screen on and off\n"
    "  Ctrl+F5        a screenshot into the current folder (torvel-0001.png, ...)\n"
    "  Ctrl+F10       lets the mouse go; a click takes it again\n"
    "  any key        on the closing screen, closes the window\n"
#endif
    "\n"
    "Environment:\n"
    "  TORVEL_RECORD=FILE     records the session into FILE as an \"rvx play\"\n"
    "                         script; the world, the palette and a file that is\n"
    "                         not a recording are left alone\n"
    "  TORVEL_CASTER=NAME     the column caster: reference, baseline, avx2 or avx512\n"
    "                         (default: the widest this processor runs)\n"
#ifdef TORVEL_HAVE_SDL
    "  TORVEL_SQUARE_PIXELS=1 square pixels (320x200 shown as 8:5) instead of 4:3\n"
    "  TORVEL_MOUSE_SENSITIVITY=REAL\n"
    "                         mickeys per count of the mouse, above 0 and at most 64\n"
    "                         (default 0.25)\n"
    "  SDL_VIDEODRIVER=NAME   the video driver (x11, wayland, kmsdrm, ...); without\n"
    "                         it, and without WAYLAND_DISPLAY or XDG_RUNTIME_DIR,\n"
    "                         x11 or kmsdrm\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "                         the display the window opens on\n"
#endif
    ;

// Answers --help and --version, names every other argument as ignored.
// Returns -1 to run the program, else the exit status to end with.
int takeArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const bool help = std::strcmp(argv[i], "--help") == 0;
    if (!help && std::strcmp(argv[i], "--version") != 0) continue;
    if (help)
      std::fputs(kUsage, stdout);
    else
      std::printf("torvel %s\n", torvel::kVersion);
    std::string error;
    if (torvel::fileio::finishStdout(error)) return 0;
    std::fprintf(stderr, "torvel: %s\n", error.c_str());
    return 1;
  }
  for (int i = 1; i < argc; ++i)
    std::fprintf(stderr, "torvel: TORVEL takes no arguments; '%s' is ignored\n", argv[i]);
  return -1;
}

// The session's recording, when TORVEL_RECORD names a file. It is never
// written over the world or the palette the viewer plays, nor over a file
// that is not a recording.
struct Recording {
  std::unique_ptr<torvel::FileRecordingSink> sink;
  std::unique_ptr<torvel::SessionRecorder> recorder;

  void attach(torvel::Pc& pc) {
    const char* path = std::getenv("TORVEL_RECORD");
    if (path == nullptr || *path == '\0') return;
    sink = std::make_unique<torvel::FileRecordingSink>(
        path, "torvel",
        std::vector<torvel::KeptFile>{{torvel::kWorldFile, "the world"},
                                      {torvel::kPaletteFile, "the palette"}});
    if (!sink->ok()) return;
    recorder = std::make_unique<torvel::SessionRecorder>(*sink);
    pc.recorder = recorder.get();
  }
  void finish(torvel::Pc& pc) {
    if (recorder) recorder->finish(pc);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (const int status = takeArguments(argc, argv); status >= 0) return status;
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
