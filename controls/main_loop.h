// The real-time part: a frame per pass, mouse and keys applied.
#pragma once

#include <cstdint>

#include "controls/meter.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {

void runMainLoop(Pc& pc, WorldModel& world, const AngleTables& tables, Caster& caster,
                 int16_t& quality, FrameRateMeter& meter);

}  // namespace torvel
