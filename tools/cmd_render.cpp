// rvx render: frames of a world drawn by the column caster into .raw or .png
// files, from a fresh machine.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "render/tables.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/render_steps.h"
#include "world/movement.h"
#include "world/world_model.h"

namespace torvel::rvx {

// Draws frames of one world into image files by applying a list of steps in order to a single
// machine, so each frame shows the sum of the turns and moves before it. Options are parsed and
// checked before the world is loaded, and a shared .raw file is emptied only after loading, so a
// refused option or world leaves its old contents alone.
int cmdRender(int argc, char** argv) {
  const cli::Args args =
      cli::parseArgs(argc, argv, {"--view", "--quality", "--palette", "--steps", "-o"});
  if (args.positional.size() != 1)
    throw cli::Failure("render takes one WORLD file, then options (see rvx --help)");
  const std::string worldPath = args.positional[0];
  const std::optional<std::string> out = args.get("-o");
  if (!out) throw cli::Failure("render needs -o OUT");
  const bool png = cli::endsWith(*out, ".png");
  if (!png && !cli::endsWith(*out, ".raw"))
    throw cli::Failure("output " + *out + " must end in .raw or .png");
  const cli::FrameNames names = cli::parseFrameNames(*out);

  int16_t quality = 0;
  if (const auto q = args.get("--quality"))
    quality = static_cast<int16_t>(cli::parseInteger(*q, "quality", 0, 2));
  std::optional<cli::View> view;
  if (const auto v = args.get("--view")) view = cli::parseView(*v);

  // A single render is a list of one frame.
  std::vector<cli::Step> steps(1);
  // A given list replaces the default frame entirely: "turn:5" alone draws nothing.
  if (const auto list = args.get("--steps")) steps = cli::parseSteps(*list, true);
  int frames = 0;
  // Adds 1 for each frame step: "frame,move:8,frame" counts 2.
  for (const cli::Step& step : steps) frames += step.kind == cli::Step::Kind::Frame;
  // Several .raw frames can share one file, but a .png holds one picture, so it needs a numbered
  // name.
  if (png && !names.numbered && frames > 1)
    throw cli::Failure("output " + *out + " needs a %d for the frame number: the steps draw " +
                       std::to_string(frames) + " frames");

  uint8_t palette[256][3] = {};
  // For .raw output the palette stays zero, since that format stores bare indices.
  if (png) cli::pngPalette(args.get("--palette"), palette);

  VirtualClock clock;
  NullBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto world = std::make_unique<WorldModel>();
  auto tables = std::make_unique<AngleTables>();
  auto caster = std::make_unique<Caster>();
  // Must come before the steps: moving and drawing both use these tables.
  buildTables(*tables);
  cli::loadWorldFile(*pc, *world, worldPath);
  // Comes after loading so that the given view replaces the viewer from the file.
  if (view) cli::applyView(*world, *view);

  // Frames of one .raw file follow each other; the file starts empty.
  const bool appendRaw = !png && !names.numbered;
  if (appendRaw) {
    std::FILE* f = std::fopen(out->c_str(), "wb");
    if (f == nullptr || std::fclose(f) != 0)
      throw cli::Failure("cannot write " + *out + ": " + std::strerror(errno));
  }

  setDisplayMode(*pc, DisplayMode::Graphics320x200);
  int frame = 0;
  for (const cli::Step& step : steps) {
    switch (step.kind) {
      case cli::Step::Kind::Turn:
        turnViewer(*world, step.value);
        break;
      case cli::Step::Kind::Move:
        moveViewer(*world, *tables, step.value);
        break;
      case cli::Step::Kind::Quality:
        // Holds for the frames that follow, until the next quality step.
        quality = step.value;
        break;
      case cli::Step::Kind::Frame:
        renderFrameWide(*pc, *world, *tables, *caster, quality);
        // Counted before naming, so "shot%d.png" starts with shot1.png.
        ++frame;
        cli::saveScreen(*pc, names.name(frame), palette, appendRaw);
        break;
    }
  }
  return 0;
}

}  // namespace torvel::rvx
