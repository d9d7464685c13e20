// The table of rvx commands, their help, and how rvx runs them.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/file_io.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "torvel_version.h"

namespace torvel::rvx {
namespace {

// The help texts hold percent signs, here the %d of OUT, and must stay plain data: printHelp sends
// them through fputs and printIndented passes them as a %.*s argument. Used as a format string,
// this text would make printf look for an argument that is not there.
const char kRenderHelp[] =
    "Draw frames of WORLD (\"-\": standard input) with the viewer's own caster,\n"
    "from the file's viewer unless --view, at quality 1 (the finest) unless\n"
    "--quality (3 the coarsest).\n"
    "  --view X,Y,ANGLE,SECTOR  the viewer: reals X and Y, ANGLE 0 to 1280, SECTOR\n"
    "                           0 to 30 (--view=X,Y,ANGLE,SECTOR when X is negative)\n"
    "  --quality Q              1, 2 or 3: one ray for every column, every second or\n"
    "                           every third\n"
    "  --steps LIST             comma-separated turn:D, move:D, quality:Q (1 to 3) and\n"
    "                           frame, drawn on one state as in play; without it, one\n"
    "                           frame from a fresh state\n"
    "  --palette FILE           the colours of a PNG: a palette of 768 bytes of 6-bit\n"
    "                           components; without it grad.pal of the current\n"
    "                           folder, else a grey ramp\n"
    "  --format raw|png         raw: the 64,000 palette indices of each frame, row by\n"
    "                           row, the frames one after the other; png: an indexed\n"
    "                           PNG. Without it, from OUT's ending (.raw or .png), and\n"
    "                           png for \"-\"\n"
    "  -o OUT                   the output, \"-\" for standard output; an OUT holding %d\n"
    "                           gets one file per frame, numbered from 1\n";

const char kWalkHelp[] =
    "Apply the steps of LIST (comma-separated turn:D and move:D) to the viewer of\n"
    "--view in WORLD and print where it ends: \"X Y ANGLE SECTOR\", the reals as\n"
    "%.9g. WORLD \"-\" is standard input.\n";

// The numbers here are typed by hand and must follow the code: playTimedemo takes --quality 1 to 3
// and --min-seconds 0 to 3600, and its default of 5 is kTimedemoSeconds. Status 1 has a meaning of
// its own for this command, so its entry in kCommands gives 2 as the status of a failure.
const char kPlayHelp[] =
    "Run the whole program headless in the current folder, its input from SCRIPT\n"
    "(\"-\": standard input), printing every line its console prints; --state then\n"
    "prints the final viewer, quality (1 to 3) and meter.\n"
    "With --timedemo, play the script's input as fast as possible on the real clock\n"
    "and print one line: the closing numbers, the passes per second, the laps,\n"
    "the passes and the pass times.\n"
    "  --quality Q      replaces the script's first typed answer: 1 (best) to 3\n"
    "  --min-seconds S  repeats the script's play as laps of one session, each from\n"
    "                   the viewer's start, until it has run at least S seconds\n"
    "                   (default 5, at most 3600; 0 plays it once)\n"
    "Exit status: 0 when the program reached its end; 1 when the script ran out\n"
    "while the program waited for input; 2 when the script could not be played (it\n"
    "cannot be read, a line of it cannot be taken, a save could not be written,\n"
    "standard output could not be written, or a bad command line); 3 when the\n"
    "replay of a recorded session ended otherwise than the session.\n";

const char kBuildHelp[] =
    "Compile a world source (\"-\": standard input) into a world file (\"-\":\n"
    "standard output) and report what it holds, on standard output (standard\n"
    "error when WORLD is \"-\"). A refused source is reported as\n"
    "\"rvx: SOURCE:LINE: reason\" and nothing is written.\n";

const char kDumpHelp[] =
    "Print a world file (\"-\": standard input) readably, field by field, as the\n"
    "viewer's loader reads it, with what the loader derives and whether it takes\n"
    "the file. A world source (a name ending in .world) is compiled first, and its\n"
    "sectors and walls are named with the source's names and lines.\n"
    "  --spares  also the spare bytes of every wall record, in hexadecimal\n";

// Status 1 means that problems were found, so a check that could not be carried out needs another
// number. That is the 2 at the end of the check entry in kCommands; change the two together.
const char kCheckHelp[] =
    "Lint a world file (\"-\": standard input), or the file a world source (a\n"
    "name ending in .world) compiles to, named with the source's names and lines:\n"
    "one line on standard output for each problem, then a summary on standard\n"
    "error. Besides what the viewer cannot take, it finds what shows up as a wrong\n"
    "picture: corner gaps, a floor or the eye at or above the ceiling, a vertex a\n"
    "hair from another sector's wall where no opening joins them, sectors no\n"
    "opening reaches from the viewer's, and a viewer outside its sector.\n"
    "Exit status: 0 when it is clean; 1 when problems were found; 2 when it could\n"
    "not be checked (it cannot be read, standard output could not be written, or a\n"
    "bad command line).\n";

const char kMapHelp[] =
    "Draw the floor plan of a world file or a world source (a name ending in\n"
    ".world; \"-\": standard input, a world file) as an RGB PNG (MAP ending in\n"
    ".png, or \"-\" for standard output): a grid in world units, each sector's\n"
    "name (from a source) or number, solid walls thin, openings thick, the file's\n"
    "viewer or that of --view with its heading, and a numbered ring at each\n"
    "problem rvx check finds, listed below the plan. Report its size and scale\n"
    "(on standard error when MAP is \"-\").\n"
    "  --view X,Y,ANGLE,SECTOR  the viewer drawn (--view=X,Y,ANGLE,SECTOR when X\n"
    "                           is negative)\n"
    "  --colour floor|height    floor (the default): each floor in the colour the\n"
    "                           viewer paints it; height: from the lowest stored\n"
    "                           floor in deep blue to the highest in pale yellow\n"
    "  --palette FILE           the palette of the floor colours; without it\n"
    "                           grad.pal of the current folder, else the palette\n"
    "                           of rvx palette\n"
    "  --trace FILE             the path of a walk (the steps of rvx walk, turn:D\n"
    "                           and move:D, from the viewer drawn) or of a play\n"
    "                           script, replayed as rvx play replays it in the\n"
    "                           current folder (which must hold tsunami.rvx and\n"
    "                           grad.pal), without its saves\n";

const char kPaletteHelp[] =
    "Write the palette of the caster's colour scheme: 768 bytes, 256 entries of\n"
    "6-bit red, green and blue (\"-\": standard output). The viewer reads it as\n"
    "grad.pal.\n";

const char kViewHelp[] =
    "Play WORLD in a window as the viewer does, with no title and no prompt, and\n"
    "show it again whenever the file is saved. WORLD ending in .world is a world\n"
    "source, built as rvx build builds it; any other name a world file. The file\n"
    "is looked at four times a second: a new version is shown within a second at\n"
    "the same place while that place is still inside its sector, else from the\n"
    "world's viewer (a line says so); a source that does not build prints rvx\n"
    "build's messages and the last good world stays. The title names the sector,\n"
    "the position and the heading. Colours: grad.pal of the current folder, else\n"
    "beside WORLD, else those of rvx palette.\n"
    "  --view X,Y,ANGLE,SECTOR  where play starts (default: the world's viewer)\n"
    "  --quality Q              1, 2 or 3, as the viewer's prompt (default 1)\n"
    "Keys: those of play (arrows, 1 to 3, the mouse); F2 prints the view as\n"
    "--view=X,Y,ANGLE,SECTOR on standard output, for render, walk and view;\n"
    "Ctrl+F5 a screenshot; Escape or closing the window ends it (status 0).\n";

const char kNotes[] =
    "A file name \"-\" is standard input where a file is read and standard output\n"
    "where one is written. An output is written through a temporary file renamed\n"
    "into place, so that a failed write leaves an old file whole, and may not be\n"
    "one of the command's inputs. Words after \"--\" are file names, whatever\n"
    "they start with.\n"
    "\n"
    "Exit status: 0 on success, 1 when the command fails (a file it cannot read,\n"
    "write or take), 2 for a command line it cannot take; check and play have\n"
    "their own (rvx check --help, rvx play --help).\n";

// Each entry gives the name, the usage lines, the help, the function to run and the status
// runCommand returns when that function fails. Both overall listings follow the order of this
// table. A usage line that continues the one before must begin with a space, since printSynopsis
// tells it from a second form by that. The table is built during start-up, so code that runs
// before main in another source file must not count on it.
const std::vector<Command> kCommands = {
    {"render",
     {"rvx render WORLD [--view X,Y,ANGLE,SECTOR] [--quality 1|2|3] [--steps LIST]",
      "           [--palette FILE] [--format raw|png] -o OUT"},
     kRenderHelp,
     cmdRender,
     1},
    {"walk", {"rvx walk WORLD --view X,Y,ANGLE,SECTOR --steps LIST"}, kWalkHelp, cmdWalk, 1},
    {"view", {"rvx view WORLD [--view X,Y,ANGLE,SECTOR] [--quality 1|2|3]"}, kViewHelp, cmdView, 1},
    {"play",
     {"rvx play SCRIPT [--state]",
      "rvx play --timedemo SCRIPT [--quality 1|2|3] [--min-seconds S] [--state]"},
     kPlayHelp,
     cmdPlay,
     2},
    {"build", {"rvx build SOURCE -o WORLD"}, kBuildHelp, cmdBuild, 1},
    {"dump", {"rvx dump WORLD|SOURCE [--spares]"}, kDumpHelp, cmdDump, 1},
    {"check", {"rvx check WORLD|SOURCE"}, kCheckHelp, cmdCheck, 2},
    {"map",
     {"rvx map WORLD -o MAP [--view X,Y,ANGLE,SECTOR] [--colour floor|height]",
      "        [--palette FILE] [--trace FILE]"},
     kMapHelp,
     cmdMap,
     1},
    {"palette", {"rvx palette -o FILE"}, kPaletteHelp, cmdPalette, 1},
};

const char kSynopsis[] =
    "usage: rvx COMMAND [ARGUMENTS]\n"
    "       rvx COMMAND --help\n"
    "       rvx --help | --version\n";

// Prints the text line by line with the indent before each line. An empty line gets no indent, so
// no trailing blanks are printed, and a last line without a newline is given one. With an indent
// of two spaces, "a\n\nb" comes out as "  a", an empty line and "  b".
void printIndented(const char* text, const char* indent, std::FILE* out) {
  const char* line = text;
  while (*line != '\0') {
    const char* end = std::strchr(line, '\n');
    // strchr finds nothing when the last line has no newline; what is left of the text is then the
    // line.
    const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
    std::fprintf(out, "%s%.*s\n", length > 0 ? indent : "", static_cast<int>(length), line);
    // Steps over the newline only where there was one. One step more after an unfinished last line
    // would pass the terminating zero, and the loop would read beyond the text.
    line += length + (end != nullptr ? 1 : 0);
  }
}

// The short list of commands after an error outside any command.
void printOverallUsage(std::FILE* out) {
  std::fputs(kSynopsis, out);
  std::fputs("Commands:\n", out);
  // Every usage line gets the same two spaces, so the blanks stored at the start of a continuation
  // line still set it under its first line.
  for (const Command& command : kCommands)
    for (const char* line : command.usage) std::fprintf(out, "  %s\n", line);
  std::fputs("Run 'rvx --help' for more.\n", out);
}

// Goes to standard output as the answer to a request, while printOverallUsage is the short form
// shown after an error. The full help of every command is included, so a new entry in kCommands
// appears here without further work.
void printOverallHelp(std::FILE* out) {
  std::fputs(kSynopsis, out);
  std::fputs("\nThe tools beside the viewer.\n\nCommands:\n", out);
  for (const Command& command : kCommands) {
    std::fputs("\n", out);
    for (const char* line : command.usage) std::fprintf(out, "  %s\n", line);
    // Six spaces against the two of the usage lines, so that the help stands visibly under its
    // command.
    printIndented(command.help, "      ", out);
  }
  std::fputs("\n", out);
  std::fputs(kNotes, out);
}

// Flushes standard output at the end; a failure to write it is reported
// unless something was already. Returns false on that failure.
bool finishOutput(bool reported) {
  std::string error;
  // Callers must look at the result even when they pass true: that only silences the message, and
  // a failed write still returns false.
  if (fileio::finishStdout(error)) return true;
  if (!reported) std::fprintf(stderr, "rvx: %s\n", error.c_str());
  return false;
}

// Returns the status as well as printing, so that rvxMain can report and leave in one statement.
// The 2 is the status for a bad command line that kNotes promises.
int overallUsageError(const std::string& message) {
  std::fprintf(stderr, "rvx: %s\n", message.c_str());
  printOverallUsage(stderr);
  return 2;
}

}  // namespace

const std::vector<Command>& commands() {
  return kCommands;
}

// Takes the exact name only: no abbreviations, and case counts. The pointer leads into kCommands,
// which does not change after it is built, so it stays good for the rest of the run; an unknown
// name, the empty one included, gives null.
const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

namespace {

// "usage: rvx NAME ...", then "   or: " before each other form.
void printSynopsis(const Command& command, std::FILE* out) {
  bool first = true;
  for (const char* line : command.usage) {
    // The three prefixes are all seven characters wide, so the forms line up. For play, the second
    // line starts with "rvx" and gets "   or: "; for render it starts with a space, so it
    // continues the first form and gets seven blanks.
    std::fprintf(out, "%s%s\n", first ? "usage: " : line[0] == ' ' ? "       " : "   or: ", line);
    first = false;
  }
}

}  // namespace

// The short form for a mistake in one command's arguments: its usage and a pointer to the help, so
// that the error message above it stays in sight.
void printUsage(const Command& command, std::FILE* out) {
  printSynopsis(command, out);
  std::fprintf(out, "Run 'rvx %s --help' for more.\n", command.name);
}

void printHelp(const Command& command, std::FILE* out) {
  printSynopsis(command, out);
  std::fputs("\n", out);
  std::fputs(command.help, out);
}

// Runs one command and turns every way it can end into an exit status. Commands report trouble by
// throwing; the messages, the usage text and the status are settled here, so that they are alike
// for all commands. argc and argv hold only the words after the command's name.
int runCommand(const Command& command, int argc, char** argv) {
  int status = 0;
  // Set once an error has been printed. It keeps a failing standard output from adding a second
  // message or replacing the status already chosen.
  bool reported = false;
  try {
    // A command's own return value is passed on as it stands, which is how play can end with 3 or
    // check with 1 without throwing.
    status = command.run(argc, argv);
  } catch (const cli::HelpRequest&) {
    // A request for help counts as success and goes to standard output. Nothing has been reported
    // at this point, so a failure to write the help still changes the status below.
    printHelp(command, stdout);
    status = 0;
  } catch (const cli::UsageError& error) {
    // What the command has already printed must leave the buffer before the message is written, or
    // the two could appear in the wrong order when both streams go to one terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "rvx: %s\n", error.what());
    printUsage(command, stderr);
    // A bad command line gives 2 whatever the command; failureStatus is for a command that
    // understood its arguments and then failed.
    status = 2;
    reported = true;
  } catch (const cli::Failure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "rvx: %s\n", failure.what());
    // 1 for most commands, but 2 for check and play, where 1 is already an answer.
    status = command.failureStatus;
    reported = true;
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    // Writes the message from the command's name alone and builds no string, since memory has just
    // run out.
    std::fprintf(stderr, "rvx: %s: out of memory\n", command.name);
    status = command.failureStatus;
    reported = true;
  } catch (const std::exception&) {
    // This handler has to stay last: handlers are tried in order and std::bad_alloc is a
    // std::exception, so placed earlier it would take the out-of-memory case as well.
    std::fflush(stdout);
    std::fprintf(stderr, "rvx: %s stopped on an unexpected error\n", command.name);
    status = command.failureStatus;
    reported = true;
  }
  // finishOutput stands first in the condition so that the output is finished on every path. A
  // check that found problems and returned 1 ends with 2 if its lines could not be written,
  // because its result never fully arrived; a status set by a handler above is kept.
  if (!finishOutput(reported) && !reported) status = command.failureStatus;
  return status;
}

// Takes the whole command line and decides by its first word: help, the version, or a command. The
// order matters, because the test for unknown options would refuse --help, -h and --version if it
// came before them.
int rvxMain(int argc, char** argv) {
  if (argc < 2) return overallUsageError("no command given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    // argc counts the program and the help word too, so "rvx help map" has 3 and anything above
    // that names more than one command.
    if (argc > 3) return overallUsageError("help takes at most one COMMAND");
    if (argc == 3) {
      const Command* command = findCommand(argv[2]);
      if (command == nullptr)
        return overallUsageError(std::string("unknown command '") + argv[2] + "'");
      printHelp(*command, stdout);
    } else {
      printOverallHelp(stdout);
    }
    // No command is running here, so there is no failureStatus to use; a failed write gives the
    // general 1.
    return finishOutput(false) ? 0 : 1;
  }
  if (first == "--version") {
    if (argc > 2) return overallUsageError("--version takes nothing after it");
    std::printf("rvx %s\n", kVersion);
    return finishOutput(false) ? 0 : 1;
  }
  // A lone "-" is let through by the size test and is then refused as an unknown command. An empty
  // first word takes the same way, and the size test also keeps first[0] from being looked at for
  // it.
  if (first.size() > 1 && first[0] == '-') return overallUsageError("unknown option " + first);
  const Command* command = findCommand(first);
  if (command == nullptr) return overallUsageError("unknown command '" + first + "'");
  // Drops the program and the command's name: "rvx dump FILE" has argc 3 and hands over one
  // argument, with argv[0] already the file name.
  return runCommand(*command, argc - 2, argv + 2);
}

}  // namespace torvel::rvx
