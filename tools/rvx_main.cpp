// rvx: the tools beside the viewer.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/cli.h"
#include "tools/commands.h"

namespace {

// Picks a command by its first word, runs it on the remaining words and turns its outcome into the
// exit status. The usage text and the command table are separate lists, so a new command needs an
// entry in both. Exceptions derived from std::exception end here as one line on stderr that names
// the command.
const char kUsage[] =
    "usage: rvx COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  render WORLD [--view X,Y,ANGLE,SECTOR] [--quality 0|1|2] [--palette FILE]\n"
    "         [--steps LIST] -o OUT\n"
    "      Draw frames of WORLD (quality 0 unless given; the file's own viewer\n"
    "      unless --view). OUT ending in .raw gets the 64,000 palette indices of\n"
    "      each frame, row by row; OUT ending in .png an indexed PNG coloured by\n"
    "      --palette, else grad.pal of the current folder, else a grey ramp.\n"
    "      LIST is comma-separated turn:D, move:D, quality:Q and frame, drawn on\n"
    "      one state as in play; an OUT holding %d gets one file per frame,\n"
    "      numbered from 1.\n"
    "  walk WORLD --view X,Y,ANGLE,SECTOR --steps LIST\n"
    "      Apply turn:D and move:D steps and print \"X Y ANGLE SECTOR\", the\n"
    "      reals as %.9g.\n"
    "  play SCRIPT [--state]\n"
    "      Run the whole program headless in the current folder, input from\n"
    "      SCRIPT; --state prints the final viewer, quality and meter.\n"
    "  play --timedemo SCRIPT [--quality Q] [--state]\n"
    "      Play the script's input as fast as possible on the real clock and\n"
    "      print one line: the closing numbers, passes and pass times.\n"
    "  build SOURCE -o WORLD.rvx\n"
    "      Compile a world source into a world file.\n"
    "  dump WORLD.rvx\n"
    "      Print a world file readably.\n"
    "  check WORLD.rvx\n"
    "      Lint a world file; exit 0 when clean, 1 when problems were found.\n"
    "  map WORLD.rvx -o MAP.png [--view X,Y,ANGLE,SECTOR]\n"
    "      Draw the floor plan.\n"
    "  palette -o grad.pal\n"
    "      Write the palette of the caster's colour scheme.\n"
    "\n"
    "A view may be given as --view=X,Y,ANGLE,SECTOR when X is negative.\n";

// Pairs the word typed by the user with its function; run has the signature shared by the
// functions in commands.h.
struct Command {
  const char* name;
  int (*run)(int, char**);
};

// The lookup in main reads only this table, so a command that is declared but not listed here
// cannot be reached.
const Command kCommands[] = {
    {"render", torvel::rvx::cmdRender}, {"walk", torvel::rvx::cmdWalk},
    {"play", torvel::rvx::cmdPlay},     {"build", torvel::rvx::cmdBuild},
    {"dump", torvel::rvx::cmdDump},     {"check", torvel::rvx::cmdCheck},
    {"map", torvel::rvx::cmdMap},       {"palette", torvel::rvx::cmdPalette},
};

}  // namespace

int main(int argc, char** argv) {
  // A bare rvx is a mistake: the usage goes to stderr with status 2. Asking for help prints the
  // same text to stdout with status 0, so it can be piped.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    // Written with fputs, not printf, because the text holds %d and %.9g that must appear
    // literally.
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (const Command& command : kCommands) {
    // Names must match exactly, including case.
    if (std::strcmp(argv[1], command.name) == 0) {
      try {
        // The program and command names are dropped, so argv[0] is already the first argument:
        // "rvx check a.rvx" has argc 3 and passes 1 word. The command's own status is returned
        // unchanged.
        return command.run(argc - 2, argv + 2);
      } catch (const torvel::cli::Failure& failure) {
        std::fprintf(stderr, "rvx %s: %s\n", command.name, failure.what());
        return 2;
      } catch (const std::exception& error) {
        // Catches what a command did not turn into a Failure, such as a failed allocation, and
        // reports it in the same form.
        std::fprintf(stderr, "rvx %s: %s\n", command.name, error.what());
        return 2;
      }
    }
  }
  // Reached only when no name matched, as a matching command returns from inside the loop.
  std::fprintf(stderr, "rvx: unknown command \"%s\" (rvx --help lists them)\n", argv[1]);
  return 2;
}
