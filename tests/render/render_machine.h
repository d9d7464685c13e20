// A headless machine in the picture mode with built tables, an empty world
// and a fresh caster: what the render tests draw on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel {

struct RenderMachine {
  VirtualClock clock;
  NullBackend backend;
  std::unique_ptr<Pc> pc = std::make_unique<Pc>(clock, &backend);
  std::unique_ptr<WorldModel> world = std::make_unique<WorldModel>();
  std::unique_ptr<AngleTables> tables = std::make_unique<AngleTables>();
  Caster caster;

  RenderMachine() {
    buildTables(*tables);
    setDisplayMode(*pc, DisplayMode::Graphics320x200);
  }

  void render(int16_t quality = 0) { renderFrame(*pc, *world, *tables, caster, quality); }

  // The screen row by row.
  std::vector<uint8_t> pixels() const {
    std::vector<uint8_t> out(kScreenWidth * kScreenHeight);
    copyScreenRows(*pc, out.data());
    return out;
  }
};

}  // namespace torvel
