// rvx view: the viewer's play in a window on a world file or a world source,
// rebuilt and shown again whenever the file is saved (app/preview.h).
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/palette_gen.h"
#include "tools/view_place.h"
#include "tools/world_input.h"
#ifdef TORVEL_HAVE_PREVIEW
#include "app/preview.h"
#endif

namespace torvel::rvx {
namespace {

#ifdef TORVEL_HAVE_PREVIEW

// The file as it is now: a world file as it stands, a source (a name ending
// in .world) compiled, as check, dump and map take them; the messages are
// rvx build's.
bool buildWorld(const std::string& path, preview::BuiltWorld& out,
                std::vector<std::string>& messages) {
  try {
    worldinput::WorldInput input = worldinput::readWorldInput(path);
    out.file = std::move(input.bytes);
    if (input.compiled) out.sectorNames = std::move(input.compiled->sectorNames);
    return true;
  } catch (const cli::Failure& failure) {
    messages.push_back(failure.what());
  }
  return false;
}

// The colours: grad.pal of the current folder, as the viewer reads it, else
// grad.pal beside the world, else the caster's colour scheme (rvx palette's).
// A palette shorter than 768 bytes is black past its end, as in the viewer.
std::array<uint8_t, 768> previewPalette(const std::string& worldPath) {
  const size_t slash = worldPath.rfind('/');
  const std::string beside =
      slash == std::string::npos ? std::string() : worldPath.substr(0, slash + 1) + "grad.pal";
  std::array<uint8_t, 768> colours = {};
  for (const std::string& name : {std::string("grad.pal"), beside}) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (name.empty() || !fileio::readWholeFile(name, fileio::kAnyPalette, bytes, error)) continue;
    std::copy_n(bytes.begin(), std::min(bytes.size(), colours.size()), colours.begin());
    return colours;
  }
  const palette::Palette scheme = palette::makeGradientPalette();
  std::copy(scheme.begin(), scheme.end(), colours.begin());
  return colours;
}

#endif

}  // namespace

int cmdView(int argc, char** argv) {
  const cli::Args args = cli::parseArgs(argc, argv, {"--view", "--quality"});
  cli::expectPositional(args, "view", {"WORLD"});
  const std::string path = args.positional[0];
  if (path == "-") throw cli::UsageError("view watches a file; standard input cannot be watched");
  int16_t quality = 0;
  if (const auto q = args.get("--quality")) quality = cli::parseQuality(*q, "--quality");
  std::optional<cli::View> view;
  if (const auto v = args.get("--view")) view = cli::parseView(*v);

#ifdef TORVEL_HAVE_PREVIEW
  preview::PreviewSettings settings;
  settings.path = path;
  settings.shownName = path;
  settings.build = [&path](preview::BuiltWorld& out, std::vector<std::string>& messages) {
    return buildWorld(path, out, messages);
  };
  settings.quality = quality;
  if (view) {
    settings.hasView = true;
    settings.view.x = view->x;
    settings.view.y = view->y;
    settings.view.angle = view->angle;
    settings.view.sector = view->sector;
  }
  settings.palette = previewPalette(path);
  settings.loaded = [&view](const WorldModel& world, const std::vector<std::string>& names) {
    if (!view) return;
    const std::string warning = viewplace::viewWarning(world, *view, names);
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  };
  std::vector<std::string> messages;
  const int status = preview::runPreview(settings, messages);
  if (status == 0) return 0;
  // All but the last line here; the last as the command's failure.
  for (size_t i = 0; i + 1 < messages.size(); ++i)
    std::fprintf(stderr, "rvx: %s\n", messages[i].c_str());
  throw cli::Failure(messages.empty() ? "view stopped" : messages.back());
#else
  (void)quality;
  throw cli::Failure("view needs the window, and this rvx was built without it (SDL2)");
#endif
}

}  // namespace torvel::rvx
