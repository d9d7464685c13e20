// The program flow: title, quality prompt, play, closing screen.
#pragma once

#include <cstdint>
#include <string>

#include "controls/meter.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {

// The viewer's two data files, read from the current folder.
inline constexpr const char kWorldFile[] = "tsunami.rvx";
inline constexpr const char kPaletteFile[] = "grad.pal";
inline constexpr uint64_t kPaletteBytes = 768;  // 256 entries of red, green and blue

// All shared state of one run, created once at start-up.
struct SystemState {
  WorldModel world;
  AngleTables tables;
  Caster caster;
  int16_t quality = 0;
  FrameRateMeter meter;
};

// Runs the whole program on `pc` and returns its exit status (0 on the normal
// path; a backend's ProgramExit gives its own status).
int runProgram(Pc& pc, SystemState& state);

// The same, handing the caller the message of a ProgramExit that ended the
// run (empty after a normal end), e.g. why a backend stopped it.
int runProgram(Pc& pc, SystemState& state, std::string& exitMessage);

// "Average FPS:" and the like: the label, then the number after one blank,
// a minus sign taking the blank's place.
std::string labelledNumber(const char* label, int32_t value);

}  // namespace torvel
