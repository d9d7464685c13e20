// rvx render: frames of a world drawn by the column caster into .raw or .png
// files, from a fresh machine.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "render/caster.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/render_steps.h"
#include "tools/view_place.h"
#include "world/movement.h"
#include "world/tables.h"
#include "world/world_model.h"

namespace torvel::rvx {
namespace {

// The format of OUT: --format, else OUT's ending; PNG for standard output
// and other streams.
cli::ScreenFormat outputFormat(const cli::Args& args, const std::string& out) {
  if (const auto format = args.get("--format")) {
    if (*format == "raw") return cli::ScreenFormat::Raw;
    if (*format == "png") return cli::ScreenFormat::Png;
    throw cli::UsageError("--format is raw or png, not \"" + *format + "\"");
  }
  if (cli::endsWith(out, ".raw")) return cli::ScreenFormat::Raw;
  if (cli::endsWith(out, ".png") || cli::isStream(out)) return cli::ScreenFormat::Png;
  throw cli::UsageError("the output '" + out + "' must end in .raw or .png (or give --format)");
}

}  // namespace

int cmdRender(int argc, char** argv) {
  const cli::Args args =
      cli::parseArgs(argc, argv, {"--view", "--quality", "--palette", "--steps", "--format", "-o"});
  cli::expectPositional(args, "render", {"WORLD"});
  const std::string worldPath = args.positional[0];
  const std::string out = cli::required(args, "render", "-o", "OUT");
  const cli::ScreenFormat format = outputFormat(args, out);
  const bool png = format == cli::ScreenFormat::Png;
  const cli::FrameNames names = cli::parseFrameNames(out);

  int16_t quality = 0;
  if (const auto q = args.get("--quality")) quality = cli::parseQuality(*q, "--quality");
  std::optional<cli::View> view;
  if (const auto v = args.get("--view")) view = cli::parseView(*v);

  // A single render is a list of one frame.
  std::vector<cli::Step> steps(1);
  if (const auto list = args.get("--steps")) steps = cli::parseSteps(*list, true);
  int frames = 0;
  for (const cli::Step& step : steps) frames += step.kind == cli::Step::Kind::Frame;
  if (png && !names.numbered && frames > 1)
    throw cli::UsageError(fileio::quotedOutput(out) + " takes one PNG, and the steps draw " +
                          std::to_string(frames) +
                          " frames: give an OUT with %d for the frame number, or --format raw");

  std::vector<std::string> inputs = {worldPath};
  if (const auto palettePath = args.get("--palette")) inputs.push_back(*palettePath);
  if (!names.numbered) cli::checkOutput(out, inputs);

  VirtualClock clock;
  NullBackend backend;
  auto pc = std::make_unique<Pc>(clock, &backend);
  auto world = std::make_unique<WorldModel>();
  auto tables = std::make_unique<AngleTables>();
  auto caster = std::make_unique<Caster>();
  buildTables(*tables);
  cli::loadWorldFile(*pc, *world, worldPath);
  if (view) {
    const std::string warning = viewplace::viewWarning(*world, *view);
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    cli::applyView(*world, *view);
  }
  uint8_t palette[256][3] = {};
  if (png) {
    const std::string used = cli::pngPalette(args.get("--palette"), palette, stderr);
    if (!used.empty() && !args.has("--palette")) {  // grad.pal of the folder
      if (!names.numbered) cli::checkOutput(out, {used});
      inputs.push_back(used);
    }
  }

  // The frames of one output follow each other in it; it replaces the old
  // file only when every frame is written. A raw file is started afresh even
  // for a list without frames; a PNG is written only for a frame.
  std::unique_ptr<cli::OutputFile> single;
  if (!names.numbered && (!png || frames > 0)) single = std::make_unique<cli::OutputFile>(out);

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
        quality = step.value;
        break;
      case cli::Step::Kind::Frame:
        renderFrameWide(*pc, *world, *tables, *caster, quality);
        ++frame;
        if (!names.numbered) {
          cli::writeScreen(*pc, format, palette, *single);
        } else {
          const std::string name = names.name(frame);
          cli::checkOutput(name, inputs);
          cli::OutputFile file(name);
          cli::writeScreen(*pc, format, palette, file);
          file.commit();
        }
        break;
    }
  }
  if (single) single->commit();
  return 0;
}

}  // namespace torvel::rvx
