// The program flow from start-up to the end of the program.
#include "app/program.h"

#include <cstdio>
#include <iterator>

#include "controls/main_loop.h"
#include "platform/file_io.h"
#include "render/palette.h"
#include "world/loader.h"

#ifndef TORVEL_HOME_PAGE
#define TORVEL_HOME_PAGE "http://torvel.example.org/"
#endif
#ifndef TORVEL_MIRROR_PAGE
#define TORVEL_MIRROR_PAGE "http://mirror.example.net/torvel/"
#endif
#ifndef TORVEL_CONTACT_MAIL
#define TORVEL_CONTACT_MAIL "torvel@example.org"
#endif

namespace torvel {

namespace {

// What the viewer expects of its files, for the notes the data-file layer
// prints about them (one line each on standard error, once a run).
constexpr DataFileExpectation kViewerFiles[] = {
    {kPaletteFile, kPaletteBytes, 0, nullptr, "all colours black", "colours", "are black"},
    {kWorldFile, 0, fileio::kAnyWorldFile.bytes, fileio::kAnyWorldFile.kind, nullptr, "bytes",
     "are zeros"},
};

// Answer 1, 2, 3 give the qualities 0, 1, 2; every other answer gives the
// middle setting 1, not the nearest bound.
int16_t qualityFromAnswer(int16_t answer) {
  // Unsigned subtraction keeps the lowest answer defined: -32768 wraps to 32767, which the upper
  // check then turns into 1. An answer of 0 becomes -1 and is caught by the lower check.
  auto quality = static_cast<int16_t>(static_cast<uint16_t>(answer) - 1u);
  if (quality < 0) quality = 1;
  if (quality > 2) quality = 1;
  return quality;
}

// Waits for Enter or Escape; every other key is dropped. True for Enter.
bool waitForStartKey(Pc& pc) {
  for (;;) {
    KeyCode key = readKeyNoWait(pc);
    if (key.isChar(kKeyEnter)) return true;
    if (key.isChar(kKeyEscape)) return false;
  }
}

// The figures cover completed seconds only, because frames of the second in progress are not yet
// in the total. With 60 and 71 frames in two full seconds, the average is 131 / 2 = 65.5, shown as
// 66, and the maximum is 71.
void printClosingScreen(Pc& pc, FrameRateMeter& meter) {
  clearScreen(pc);
  int32_t average = computeAverage(meter);
  printLine(pc, labelledNumber("Average FPS:", average));
  printLine(pc, labelledNumber("Maximum FPS:", meter.maxFramesPerSecond));
  printLine(pc, "");
  printLine(pc, "");
  printLine(pc, "Info and updates on TORVEL can be found at...");
  printLine(pc, "");
  printLine(pc, "  " TORVEL_HOME_PAGE);
  printLine(pc, "  " TORVEL_MIRROR_PAGE);
  printLine(pc, "");
  printLine(pc, "Please send any questions or comments to...");
  printLine(pc, "");
  printLine(pc, "  " TORVEL_CONTACT_MAIL);
}

[[noreturn]] void runFlow(Pc& pc, SystemState& state) {
  buildTables(state.tables);
  expectDataFiles(pc, kViewerFiles, static_cast<int>(std::size(kViewerFiles)));

  setDisplayMode(pc, DisplayMode::Text80x25);
  clearScreen(pc);
  // Loaded in text mode, so the title screen shows in the file's colours.
  loadPalette(pc, kPaletteFile);
  setTextSize(pc, kTextColumns, kTextRows);
  clearScreen(pc);

  printLine(pc, "TORVEL v0.9");
  printLine(pc, "March, 2003 - Created by Ilse Varno");
  printLine(pc, "");
  // This is only the starting value: the main loop takes it by reference, and keys 1 to 3 change
  // it during play.
  state.quality =
      qualityFromAnswer(readIntegerAnswer(pc, "Select Quality (1 = best, 3 = worst) : "));
  printLine(pc, "");
  printLine(pc, "");
  printLine(pc, "use mouse or keyboard to move");
  printLine(pc, "press enter to begin, escape to exit");

  if (waitForStartKey(pc)) {
    loadWorld(pc, state.world, kWorldFile);
    // Returns on Escape with text mode already restored, which the closing screen needs. The
    // one-second timer event is given the meter's address, so the state must outlive the loop.
    runMainLoop(pc, state.world, state.tables, state.caster, state.quality, state.meter);
  }

  printClosingScreen(pc, state.meter);
  endProgram(pc);
}

}  // namespace

std::string labelledNumber(const char* label, int32_t value) {
  // Holds a label of up to 36 characters with any 32-bit number: 11 characters for blank or sign
  // and digits, and the final null. Longer text is cut off.
  char text[48];
  if (value < 0)
    std::snprintf(text, sizeof text, "%s%ld", label, static_cast<long>(value));
  else
    std::snprintf(text, sizeof text, "%s %ld", label, static_cast<long>(value));
  return text;
}

int runProgram(Pc& pc, SystemState& state, std::string& exitMessage) {
  try {
    runFlow(pc, state);
  } catch (const ProgramExit& exit) {
    exitMessage = exit.message;
    return exit.status;
  }
}

int runProgram(Pc& pc, SystemState& state) {
  std::string message;
  return runProgram(pc, state, message);
}

}  // namespace torvel
