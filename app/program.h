// The program flow: title, quality prompt, play, closing screen.
#pragma once

#include <cstdint>

#include "controls/meter.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "render/tables.h"
#include "world/world_model.h"

namespace torvel {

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

}  // namespace torvel
