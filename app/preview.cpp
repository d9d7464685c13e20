#include "app/preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/preview_place.h"
#include "app/program.h"
#include "controls/main_loop.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/pc.h"
#include "platform/sdl/window.h"
#include "world/loader.h"

namespace torvel::preview {

namespace {

constexpr uint8_t kScanF2 = 60;  // a key that neither the window nor the main loop takes
constexpr auto kLookInterval = std::chrono::milliseconds(250);
constexpr const char kWorldCopy[] = "world.rvx";

// What tells one version of the watched file from another.
struct Stamp {
  bool exists = false;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  int64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
  struct stat info {};
  Stamp stamp;
  if (::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  stamp.nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
  stamp.size = static_cast<int64_t>(info.st_size);
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  return stamp;
}

void say(const std::string& line) {
  std::fprintf(stderr, "rvx: %s\n", line.c_str());
}

// A folder of the preview's own, holding the palette the main loop loads as
// grad.pal and the world file the loader reads; removed at the end.
class PrivateFolder {
 public:
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  bool make(std::string& error) {
    const char* temp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temp != nullptr && *temp ? temp : "/tmp") + "/rvx-view-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = "cannot make a folder for the preview: " + std::string(std::strerror(errno));
      return false;
    }
    path_ = pattern;
    return true;
  }
  bool write(const char* name, const void* data, size_t size, std::string& error) const {
    fileio::AtomicOutput out;
    return out.open(file(name), error) && out.write(data, size, error) && out.commit(error);
  }
  std::string file(const char* name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reads a built world into `into` with the viewer's loader, from the private
// folder; false with the reason in `error`.
bool loadBuilt(Pc& loaderPc, const PrivateFolder& folder, const BuiltWorld& built,
               const std::string& shownName, WorldModel& into, std::string& error) {
  if (!folder.write(kWorldCopy, built.file.data(), built.file.size(), error)) return false;
  into = WorldModel{};
  std::string reason;
  const std::string name = folder.file(kWorldCopy);
  if (readWorldFile(loaderPc, into, name.c_str(), &reason) == WorldLoadVerdict::Loaded) return true;
  error = fileio::quotedInput(shownName) +
          " is refused by the viewer's loader: " + (reason.empty() ? "not a world file" : reason);
  return false;
}

// The window's backend during the preview: the window's own, with the
// preview's work between two passes of the main loop (at each key read).
class Preview final : public Backend {
 public:
  Preview(const PreviewSettings& settings, sdl::Window& window, SystemState& state,
          const PrivateFolder& folder, int homeFolder, Stamp built, std::vector<std::string> names)
      : settings_(settings),
        window_(window),
        state_(state),
        folder_(folder),
        homeFolder_(homeFolder),
        built_(built),
        seen_(built),
        names_(std::move(names)),
        loaderPc_(std::make_unique<Pc>(loaderClock_, nullptr)),
        staging_(std::make_unique<WorldModel>()) {}

  void poll(Pc& pc, PollReason reason) override {
    window_.poll(pc, reason);
    if (reason != PollReason::KeyRead) return;
    if (homeFolder_ >= 0) goHome();
    look();
    if (pc.keys.count > 0 && pc.keys.codes[pc.keys.head].isExtended(kScanF2)) printView();
    showTitle();
  }
  void waitForInput(Pc& pc) override { window_.waitForInput(pc); }
  void displayModeChanged(Pc& pc) override { window_.displayModeChanged(pc); }

 private:
  // The main loop has loaded grad.pal, from the private folder: from now on
  // the current folder is the one rvx was started in again.
  void goHome() {
    if (::fchdir(homeFolder_) != 0)
      say("cannot go back to the current folder: " + std::string(std::strerror(errno)));
    homeFolder_ = -1;
  }

  // A look at the file, at most every kLookInterval: a version that has held
  // still since the last look and is not the one shown is built.
  void look() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLook_) return;
    nextLook_ = now + kLookInterval;
    const Stamp stamp = stampOf(settings_.path);
    const bool settled = stamp == seen_;
    seen_ = stamp;
    if (!settled || stamp == built_) return;
    built_ = stamp;
    rebuild();
  }

  void rebuild() {
    BuiltWorld built;
    std::vector<std::string> messages;
    if (!settings_.build(built, messages)) {
      for (const std::string& line : messages) say(line);
      return;
    }
    std::string error;
    if (!loadBuilt(*loaderPc_, folder_, built, settings_.shownName, *staging_, error)) {
      say(error);
      return;
    }
    WorldModel& world = state_.world;
    const Viewer before = world.viewer;
    bool kept = false;
    const Viewer after = viewerAfterRebuild(before, *staging_, kept);
    world = *staging_;
    world.viewer = after;
    // The first frame of the new world is the one a fresh start there draws.
    std::fill(std::begin(state_.caster.columnHitWall), std::end(state_.caster.columnHitWall),
              int16_t{0});
    names_ = std::move(built.sectorNames);
    titleViewer_.sector = -1;  // the names may have changed
    const std::string name = fileio::quotedInput(settings_.shownName);
    if (kept) {
      say(name + " rebuilt");
      return;
    }
    char place[160];
    std::snprintf(place, sizeof place,
                  "the view (%.1f, %.1f) is not inside sector %d of the new world: it starts "
                  "again from the world's viewer",
                  static_cast<double>(before.x), static_cast<double>(before.y), before.sector);
    say(name + " rebuilt; " + place);
  }

  void printView() const {
    const Viewer& v = state_.world.viewer;
    std::printf("--view=%.9g,%.9g,%d,%d\n", static_cast<double>(v.x), static_cast<double>(v.y),
                v.angle, v.sector);
    std::fflush(stdout);
  }

  void showTitle() {
    const Viewer& v = state_.world.viewer;
    if (v.x == titleViewer_.x && v.y == titleViewer_.y && v.angle == titleViewer_.angle &&
        v.sector == titleViewer_.sector)
      return;
    titleViewer_ = v;
    char title[sizeof title_];
    formatTitle(title, sizeof title, settings_.shownName, names_, v);
    if (std::strcmp(title, title_) == 0) return;  // a change the title's rounding hides
    std::memcpy(title_, title, sizeof title_);
    window_.setTitle(title_);
  }

  const PreviewSettings& settings_;
  sdl::Window& window_;
  SystemState& state_;
  const PrivateFolder& folder_;
  int homeFolder_;  // the folder to go back to at the first pass, -1 once there
  Stamp built_;     // the version shown, or last tried
  Stamp seen_;      // the version at the last look
  std::chrono::steady_clock::time_point nextLook_ =
      std::chrono::steady_clock::now() + kLookInterval;
  std::vector<std::string> names_;
  Viewer titleViewer_{0, 0.0f, 0.0f, 0.0f, 0.0f, -1, 0};  // the viewer the title shows
  char title_[256] = {};
  VirtualClock loaderClock_;
  std::unique_ptr<Pc> loaderPc_;         // the loader's machine, apart from play's
  std::unique_ptr<WorldModel> staging_;  // the rebuilt world until it is taken
};

// The current folder, for the screenshots, and a way back to it.
struct CurrentFolder {
  std::string path;
  int fd = -1;
  CurrentFolder() {
    std::error_code failed;
    path = std::filesystem::current_path(failed).string();
    fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~CurrentFolder() {
    if (fd < 0) return;
    if (::fchdir(fd) != 0) std::fprintf(stderr, "rvx: cannot go back to '%s'\n", path.c_str());
    ::close(fd);
  }
};

}  // namespace

void formatTitle(char* out, size_t size, const std::string& shownName,
                 const std::vector<std::string>& names, const Viewer& v) {
  const bool named = v.sector >= 1 && static_cast<size_t>(v.sector) <= names.size();
  if (named)
    std::snprintf(out, size, "rvx view %s - %s (sector %d) at %.1f, %.1f heading %d",
                  shownName.c_str(), names[static_cast<size_t>(v.sector) - 1].c_str(), v.sector,
                  static_cast<double>(v.x), static_cast<double>(v.y), v.angle);
  else
    std::snprintf(out, size, "rvx view %s - sector %d at %.1f, %.1f heading %d", shownName.c_str(),
                  v.sector, static_cast<double>(v.x), static_cast<double>(v.y), v.angle);
}

int runPreview(const PreviewSettings& settings, std::vector<std::string>& messages) {
  const Stamp stamp = stampOf(settings.path);
  BuiltWorld built;
  if (!settings.build(built, messages)) return 1;

  std::string error;
  PrivateFolder folder;
  auto state = std::make_unique<SystemState>();
  {
    VirtualClock clock;
    auto loaderPc = std::make_unique<Pc>(clock, nullptr);
    if (!folder.make(error) ||
        !folder.write(kPaletteFile, settings.palette.data(), settings.palette.size(), error) ||
        !loadBuilt(*loaderPc, folder, built, settings.shownName, state->world, error)) {
      messages.push_back(error);
      return 1;
    }
  }
  if (settings.loaded) settings.loaded(state->world, built.sectorNames);
  buildTables(state->tables);
  state->quality = settings.quality;
  if (settings.hasView) {
    Viewer& v = state->world.viewer;
    v.x = settings.view.x;
    v.y = settings.view.y;
    v.angle = settings.view.angle;
    v.sector = settings.view.sector;
  }

  CurrentFolder current;
  char title[256];
  formatTitle(title, sizeof title, settings.shownName, built.sectorNames, state->world.viewer);
  sdl::WindowOptions options;
  options.title = title;
  options.program = "rvx";
  options.screenshotFolder = current.path;
  options.keepFinalScreen = false;
  std::unique_ptr<sdl::Window> window = sdl::Window::open(&error, options);
  if (!window) {
    messages.push_back(error);
    return 1;
  }
  // The main loop loads grad.pal from the current folder as it starts: until
  // its first pass that is the private folder, which holds the colours given.
  if (current.fd < 0 || ::chdir(folder.path().c_str()) != 0) {
    messages.push_back("cannot enter the preview's folder '" + folder.path() +
                       "': " + std::strerror(errno));
    return 1;
  }
  Preview preview(settings, *window, *state, folder, current.fd, stamp,
                  std::move(built.sectorNames));
  MonotonicClock clock;
  auto pc = std::make_unique<Pc>(clock, &preview);
  return window->run([&] {
    runMainLoop(*pc, state->world, state->tables, state->caster, state->quality, state->meter);
    return 0;
  });
}

}  // namespace torvel::preview
