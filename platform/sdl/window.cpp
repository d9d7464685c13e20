/*
 * Runs the program on a worker thread while the thread that calls run owns the SDL window, its
 * events and the drawing. The two meet in `State`: the window's side queues key codes and mouse
 * motion and asks for a frame, and the program's side, entered through poll and waitForInput,
 * takes that input and copies its screen out when it has changed. The window then scales its own
 * copy of that screen and presents it, so drawing holds no lock. Closing the window sets a flag,
 * which the program's next service call turns into a ProgramExit that unwinds the program back to
 * run. SDL's video calls belong to one thread, so open, run and the destruction of the window must
 * share it.
 */
#include "platform/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>

#include "platform/png_writer.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/settings.h"
#include "platform/view/mouse.h"
#include "platform/view/view.h"

namespace torvel::sdl {

using namespace view;

namespace {

// Taken from the steady clock, which is never set back, so deadlines such as `nextPresent` and
// `capturedAt` can be compared with it directly.
uint64_t nowNanoseconds() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// What the display shows, as handed from the program to the window.
struct Frame {
  DisplayMode mode = DisplayMode::Text80x25;
  TextConsole console;
  ColourTable colours;
  uint8_t screen[kScreenWidth * kScreenHeight] = {};
};

// The shared queue and the local arrays that empty it both have this size, so a full queue fits
// takeInput's copy.
constexpr int kInputCapacity = 64;

}  // namespace

// Fields are grouped by the thread that may touch them. The frames and pixel buffers are large
// (`pixels` alone is 640 x 400 x 4 = 1,024,000 bytes), so this belongs on the heap and not on a
// stack.
struct Window::State {
  WindowSettings settings;
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* pictureTexture = nullptr;  // 320x200, nearest
  SDL_Texture* consoleTexture = nullptr;  // 640x400, nearest
  SDL_Texture* prescaled = nullptr;       // whole multiple of the source, linear
  int prescaledW = 0;
  int prescaledH = 0;
  int maxTextureSize = 4096;

  // ---- Shared between the threads, under `lock` ----
  std::mutex lock;
  std::condition_variable wake;  // the program's wait for input
  Frame published;
  KeyCode inputKeys[kInputCapacity] = {};
  int inputKeyCount = 0;
  int32_t inputMouseX = 0;
  int32_t inputMouseY = 0;
  // The flags are atomic so that service can test them without the lock, which keeps a poll with
  // nothing to do down to a few loads. Those that waitForInput sleeps on are raised under `lock`,
  // or a wake-up could fall between its test and its sleep.
  std::atomic<bool> inputWaiting{false};
  std::atomic<bool> frameWanted{true};
  std::atomic<bool> closeRequested{false};
  std::atomic<bool> programDone{false};
  std::atomic<uint32_t> publishedCount{0};
  // Kept apart from `published.mode` so that the mouse capture follows a mode change without
  // waiting for a frame.
  std::atomic<uint8_t> mode{uint8_t(DisplayMode::Text80x25)};
  char title[256] = {};
  std::atomic<bool> titleChanged{false};

  // ---- The program's thread ----
  Pc* pc = nullptr;
  bool everPublished = false;
  uint32_t publishedGeneration = 0;

  // ---- The window's thread ----
  Frame shown;
  uint32_t shownCount = 0;
  uint32_t colours[256] = {};
  uint32_t pixels[kConsolePixelWidth * kConsolePixelHeight] = {};
  uint8_t rgb[kConsolePixelWidth * kConsolePixelHeight * 3] = {};  // screenshots
  KeyboardInput keyboard;
  MickeyScaler mickeys;
  bool focused = false;
  bool released = false;  // by Ctrl+F10 or a lost focus, until a click
  bool captured = false;
  uint64_t capturedAt = 0;
  DisplayMode lastMode = DisplayMode::Text80x25;
  bool redraw = true;
  bool blinkOn = true;
  uint64_t refreshNanoseconds = 1'000'000'000 / 60;
  uint64_t nextPresent = 0;

  // SDL wants textures gone before their renderer, the renderer before its window, and everything
  // before SDL_Quit. The null tests matter because open can drop a half-built State.
  ~State() {
    if (prescaled) SDL_DestroyTexture(prescaled);
    if (pictureTexture) SDL_DestroyTexture(pictureTexture);
    if (consoleTexture) SDL_DestroyTexture(consoleTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // ---- Program side ----

  bool screenChanged(const Pc& p) const {
    // `everPublished` lets the first screen through even when its generation equals the initial 0.
    return !everPublished || p.screenGeneration != publishedGeneration;
  }

  // Called on the program's thread. Outside the picture mode the pixel rows are not copied, and
  // `published.screen` keeps older rows that neither draw nor screenshot looks at in that mode.
  void publish(Pc& p) {
    std::lock_guard<std::mutex> guard(lock);
    published.mode = p.mode;
    published.console = p.console;
    published.colours = p.colours;
    if (p.mode == DisplayMode::Graphics320x200) copyScreenRows(p, published.screen);
    everPublished = true;
    publishedGeneration = p.screenGeneration;
    // Nothing more is published by service until the window asks again, so a busy program does not
    // copy its screen at each poll.
    frameWanted.store(false, std::memory_order_relaxed);
    publishedCount.fetch_add(1, std::memory_order_release);
  }

  // Empties the queue under the lock and hands the input to the Pc after letting go of it, so the
  // window's thread is not held up meanwhile. The flag is cleared under the same lock, so input
  // queued later raises it again.
  void takeInput(Pc& p) {
    KeyCode keys[kInputCapacity];
    int count;
    int32_t mx, my;
    {
      std::lock_guard<std::mutex> guard(lock);
      count = inputKeyCount;
      std::copy(inputKeys, inputKeys + count, keys);
      inputKeyCount = 0;
      mx = inputMouseX;
      my = inputMouseY;
      inputMouseX = inputMouseY = 0;
      inputWaiting.store(false, std::memory_order_relaxed);
    }
    for (int i = 0; i < count; ++i) keyPressed(p, keys[i]);
    if (mx != 0 || my != 0) addMouseMotion(p, mx, my);
  }

  void service(Pc& p) {
    // Remembered so that run can publish the last screen after the program has ended; the Pc must
    // therefore outlive the call of `program`.
    pc = &p;
    // Tested first, so a closing window delivers no more input. The flag is never lowered again,
    // so each later call throws too.
    if (closeRequested.load(std::memory_order_acquire)) throw ProgramExit{0, ""};
    if (inputWaiting.load(std::memory_order_acquire)) takeInput(p);
    if (frameWanted.load(std::memory_order_acquire) && screenChanged(p)) publish(p);
  }

  // ---- Window side ----

  void sendInput(const KeyCode* keys, int count, int32_t mx, int32_t my) {
    if (count == 0 && mx == 0 && my == 0) return;
    {
      std::lock_guard<std::mutex> guard(lock);
      // When the queue is full the newest presses are lost: with 60 waiting and 10 arriving, 4 are
      // kept and 6 dropped.
      for (int i = 0; i < count && inputKeyCount < kInputCapacity; ++i)
        inputKeys[inputKeyCount++] = keys[i];
      // The driver's counters are 16 bits; wrap here the same way.
      inputMouseX = int32_t(int16_t(uint16_t(uint32_t(inputMouseX) + uint32_t(mx))));
      // Adding as unsigned keeps an overflow well defined; a sum of 32768 comes out as -32768.
      inputMouseY = int32_t(int16_t(uint16_t(uint32_t(inputMouseY) + uint32_t(my))));
      inputWaiting.store(true, std::memory_order_release);
    }
    wake.notify_all();
  }

  // Returns at once while a request is still open, so the window's loop does not take the lock and
  // wake the program on each turn.
  void requestFrame() {
    if (frameWanted.load(std::memory_order_relaxed)) return;
    {
      std::lock_guard<std::mutex> guard(lock);
      frameWanted.store(true, std::memory_order_release);
    }
    wake.notify_all();
  }

  // Stops nothing by itself: the program ends at its next poll or wait, and run keeps turning
  // until then.
  void requestClose() {
    {
      std::lock_guard<std::mutex> guard(lock);
      closeRequested.store(true, std::memory_order_release);
    }
    wake.notify_all();
  }

  // Takes the newest published frame, if there is one.
  void takeFrame() {
    uint32_t count = publishedCount.load(std::memory_order_acquire);
    if (count == shownCount) return;
    std::lock_guard<std::mutex> guard(lock);
    shown = published;
    // Read again under the lock because another frame may have been published since the test
    // above; the count then belongs to the frame just copied, and that frame is not taken twice.
    shownCount = publishedCount.load(std::memory_order_relaxed);
    redraw = true;
  }

  // Sets the shortest time between two presents. A display that reports no rate counts as 60 Hz;
  // 144 Hz gives 6,944,444 ns.
  void updateRefreshRate() {
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode m;
    int hz = 60;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &m) == 0 && m.refresh_rate > 0)
      hz = m.refresh_rate;
    refreshNanoseconds = 1'000'000'000ull / uint64_t(hz);
  }

  void updateCapture(uint64_t now) {
    DisplayMode current = DisplayMode(mode.load(std::memory_order_acquire));
    if (current != lastMode) {
      lastMode = current;
      // A new play takes the mouse even when it was released before.
      if (current == DisplayMode::Graphics320x200) released = false;
    }
    // The mouse is held just while the picture is on show in a focused window with the program
    // running; text screens and the final screen leave it free.
    bool want = focused && !released && current == DisplayMode::Graphics320x200 &&
                !programDone.load(std::memory_order_acquire);
    // SDL is called on a change alone, since taking the mouse again would restart the settling
    // time and throw motion away.
    if (want == captured) return;
    captured = want;
    SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
    if (want) {
      capturedAt = now;
      mickeys.reset();
      // Motion queued or accumulated before the capture is discarded, so the game does not see a
      // jump made with the free pointer.
      SDL_FlushEvent(SDL_MOUSEMOTION);
      SDL_GetRelativeMouseState(nullptr, nullptr);
    }
  }

  // Renders the frame at its own size into the matching texture and gives that size in `w` and
  // `h`. With a null result both are left alone, so the caller must test the texture before
  // dividing by them.
  SDL_Texture* sourceFor(const Frame& f, int& w, int& h) {
    colourTableToPixels(f.colours, colours);
    if (f.mode == DisplayMode::Text80x25) {
      renderConsole(f.console, colours, blinkOn, pixels);
      SDL_UpdateTexture(consoleTexture, nullptr, pixels, kConsolePixelWidth * 4);
      w = kConsolePixelWidth;
      h = kConsolePixelHeight;
      return consoleTexture;
    }
    if (f.mode == DisplayMode::Graphics320x200) {
      renderPicture(f.screen, colours, pixels);
      // Picture rows are packed 320 pixels wide at the start of the larger `pixels` buffer, hence
      // a pitch of 1280 bytes and not the console's 2560.
      SDL_UpdateTexture(pictureTexture, nullptr, pixels, kScreenWidth * 4);
      w = kScreenWidth;
      h = kScreenHeight;
      return pictureTexture;
    }
    return nullptr;  // the two-colour mode is passed through; it stays black
  }

  void draw() {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    Aspect aspect = displayAspect(settings.squarePixels);
    Rect r = letterbox(outW, outH, aspect.w, aspect.h);
    int srcW = 0, srcH = 0;
    SDL_Texture* source = sourceFor(shown, srcW, srcH);

    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (source && r.w > 0 && r.h > 0) {
      // Nearest-neighbour up to a whole multiple, then linear to the window.
      int kx = prescaleFactor(r.w, srcW, maxTextureSize / srcW);
      // The last argument is the largest multiple that fits a texture: a limit of 8192 allows 25
      // times 320 across and 40 times 200 down. Each direction has its own factor because a 4:3
      // picture stretches 320x200 unevenly.
      int ky = prescaleFactor(r.h, srcH, maxTextureSize / srcH);
      int pw = srcW * kx, ph = srcH * ky;
      // Made anew when its size changes and not when the source does: 320 x 4 and 640 x 2 are both
      // 1280 wide, so a mode change can keep the texture.
      if (!prescaled || pw != prescaledW || ph != prescaledH) {
        if (prescaled) SDL_DestroyTexture(prescaled);
        prescaled =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph);
        if (prescaled) SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
        prescaledW = pw;
        prescaledH = ph;
      }
      SDL_Rect dst{r.x, r.y, r.w, r.h};
      // Without a usable target texture the source goes straight to the window, with
      // nearest-neighbour scaling only.
      if (prescaled && SDL_SetRenderTarget(renderer, prescaled) == 0) {
        // This copy fills the whole target, so nothing of the previous frame needs clearing.
        SDL_RenderCopy(renderer, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, prescaled, nullptr, &dst);
      } else {
        SDL_RenderCopy(renderer, source, nullptr, &dst);
      }
    }
    SDL_RenderPresent(renderer);
    redraw = false;
  }

  // Paces the drawing itself, as vertical sync is turned off in open. `nextPresent` moves only
  // after a draw, so a change that follows a quiet spell is shown without delay.
  void present(uint64_t now) {
    if (now < nextPresent) return;
    // Asks for the next frame before taking the one that answered an earlier request, so the
    // program can prepare it while this one is drawn.
    requestFrame();
    takeFrame();
    if (shown.mode == DisplayMode::Text80x25 && shown.console.cursorVisible) {
      bool on = cursorPhaseOn(now);
      // A blinking cursor costs a redraw only when its phase flips.
      if (on != blinkOn) redraw = true;
      blinkOn = on;
    }
    if (!redraw) return;
    draw();
    nextPresent = now + refreshNanoseconds;
  }

  // Runs inside the event handling, so the window stands still while it waits. If the program's
  // screen has not changed, no new frame comes and all 100 one-millisecond waits pass; the frame
  // at hand is then already the newest.
  void screenshot() {
    // The newest screen: ask the program for it and wait a little.
    uint32_t before = publishedCount.load(std::memory_order_acquire);
    // Lowered first because requestFrame does nothing while the flag is up, and a sleeping program
    // would then not be woken.
    frameWanted.store(false, std::memory_order_relaxed);
    requestFrame();
    for (int i = 0; i < 100 && publishedCount.load(std::memory_order_acquire) == before &&
                    !programDone.load(std::memory_order_acquire);
         ++i)
      SDL_Delay(1);
    takeFrame();

    std::string name;
    const std::filesystem::path folder(options.screenshotFolder);
    for (int n = 1; n <= 9999; ++n) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "torvel-%04d.png", n);
      const std::string candidate = (folder / buf).string();
      std::error_code ec;
      // A name whose existence cannot be determined counts as taken, so an existing file is not
      // chosen by mistake.
      if (!std::filesystem::exists(candidate, ec) && !ec) {
        name = candidate;
        break;
      }
    }
    const char* program = options.program;
    if (name.empty()) {
      std::fprintf(stderr, "%s: screenshot not written: no free name in this folder\n", program);
      return;
    }
    std::string error;
    bool ok = true;
    // Worked out again because the frame just taken may not have been drawn yet. `pixels` can be
    // overwritten here too, since draw renders it afresh before using it.
    colourTableToPixels(shown.colours, colours);
    if (shown.mode == DisplayMode::Graphics320x200) {
      uint8_t palette[256][3];
      for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) palette[i][c] = expandComponent(shown.colours.rgb[i][c]);
      // The picture is saved at its own 320x200 with its palette, whatever the window's size or
      // aspect.
      ok = writeIndexedPng(name, shown.screen, kScreenWidth, kScreenHeight, palette, &error);
    } else {
      if (shown.mode == DisplayMode::Text80x25)
        renderConsole(shown.console, colours, blinkOn, pixels);
      else
        std::fill(std::begin(pixels), std::end(pixels), 0u);
      pixelsToRgb(pixels, size_t(kConsolePixelWidth) * kConsolePixelHeight, rgb);
      ok = writeRgbPng(name, rgb, kConsolePixelWidth, kConsolePixelHeight, &error);
    }
    if (ok)
      std::fprintf(stderr, "%s: screenshot written to '%s'\n", program, name.c_str());
    else
      std::fprintf(stderr, "%s: screenshot not written: %s\n", program, error.c_str());
  }

  void toggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Desktop full screen leaves the display's mode alone; draw fits the picture to the new size.
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw = true;
  }

  // Handles one event; returns true for a key press that ends the final screen.
  bool handle(const SDL_Event& e, uint64_t now, int32_t& mouseX, int32_t& mouseY) {
    switch (e.type) {
      case SDL_QUIT:
        requestClose();
        return false;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            requestClose();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // `released` is left as it is: a window that gets the focus back does not seize the
            // mouse until a click or a new play.
            focused = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = false;
            released = true;
            // The release of a held key may go to another window, and without this the key would
            // repeat on.
            keyboard.releaseAll();
            break;
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // The window may have moved to a display with another refresh rate.
            updateRefreshRate();
            redraw = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SHOWN:
            redraw = true;
            break;
          default:
            break;
        }
        return false;
      case SDL_KEYDOWN: {
        KeyAction a = keyboard.keyDown(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0, now);
        if (a == KeyAction::ToggleFullScreen) toggleFullScreen();
        if (a == KeyAction::Screenshot) screenshot();
        if (a == KeyAction::ReleaseMouse) released = true;
        // Repeats are left out so that a key still held from play does not dismiss the final
        // screen; window commands and lone modifiers do not dismiss it either.
        return e.key.repeat == 0 && (a == KeyAction::Code || a == KeyAction::Text ||
                                     (a == KeyAction::NoCode && !isModifier(e.key.keysym.sym)));
      }
      case SDL_KEYUP:
        keyboard.keyUp(e.key.keysym.sym);
        return false;
      case SDL_TEXTINPUT:
        keyboard.textTyped(e.text.text);
        return false;
      case SDL_MOUSEMOTION:
        // Motion just after the capture is ignored while the pointer settles. The rest is summed
        // over the whole batch of events and sent once by step.
        if (captured && now >= capturedAt + kCaptureSettleNanoseconds) {
          int32_t mx, my;
          mickeys.scale(e.motion.xrel, e.motion.yrel, settings.mouseSensitivity, mx, my);
          mouseX += mx;
          mouseY += my;
        }
        return false;
      case SDL_MOUSEBUTTONDOWN:
        // A click takes the mouse back: updateCapture sees the cleared `released` at the end of
        // the same turn.
        focused = true;
        released = false;
        return false;
      default:
        return false;
    }
  }

  // The title is copied under the lock and handed to SDL outside it, so a slow window system
  // cannot block the program in setTitle.
  void showTitle() {
    char text[sizeof title];
    {
      std::lock_guard<std::mutex> guard(lock);
      std::memcpy(text, title, sizeof text);
      titleChanged.store(false, std::memory_order_relaxed);
    }
    SDL_SetWindowTitle(window, text);
  }

  // Caps Lock is not listed, so it does end the final screen although it gives no code.
  static bool isModifier(SDL_Keycode k) {
    return k == SDLK_LSHIFT || k == SDLK_RSHIFT || k == SDLK_LCTRL || k == SDLK_RCTRL ||
           k == SDLK_LALT || k == SDLK_RALT || k == SDLK_LGUI || k == SDLK_RGUI || k == SDLK_MODE;
  }

  // One turn of the window's loop: events (waiting at most a millisecond),
  // input to the program, mouse capture, presentation. Returns true when a
  // key was pressed.
  bool step() {
    bool keyPressedNow = false;
    int32_t mouseX = 0, mouseY = 0;
    SDL_Event e;
    // The short wait keeps the loop from spinning; whatever else is queued is then drained before
    // any input is passed on.
    if (SDL_WaitEventTimeout(&e, 1)) {
      uint64_t now = nowNanoseconds();
      keyPressedNow |= handle(e, now, mouseX, mouseY);
      while (SDL_PollEvent(&e)) keyPressedNow |= handle(e, now, mouseX, mouseY);
    }
    // Read again because handling the events can take a while, a screenshot above all.
    uint64_t now = nowNanoseconds();
    // Must follow the whole batch, since a key's text event comes after its key-down, and must
    // precede `take` so that a press without text is collected this turn.
    keyboard.endOfEvents();
    keyboard.repeatUntil(now);
    KeyCode keys[kInputCapacity];
    int count = keyboard.take(keys, kInputCapacity);
    // After the program has ended, presses are still taken from the keyboard but dropped, so they
    // do not pile up.
    if (!programDone.load(std::memory_order_acquire)) sendInput(keys, count, mouseX, mouseY);
    updateCapture(now);
    if (titleChanged.load(std::memory_order_acquire)) showTitle();
    present(now);
    return keyPressedNow;
  }
};

std::unique_ptr<Window> Window::open(std::string* error) {
  return open(error, WindowOptions{});
}

// On failure returns null with the reason in *error, which must not be null. Until State exists
// each failure calls SDL_Quit itself; from then on State's destructor does it.
std::unique_ptr<Window> Window::open(std::string* error, const WindowOptions& options) {
  std::string warnings;
  WindowSettings settings = settingsFromEnvironment(&warnings);
  if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);

  // A present that waited for the display would hold up the input handled on the same thread.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The click that brings the window to the front also arrives as a button press, and so takes the
  // mouse.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Without these a Wayland connection cannot be made, and trying only adds
  // the Wayland library's own complaint to the output.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY") &&
      !SDL_getenv("XDG_RUNTIME_DIR"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no display to open a window on (") + SDL_GetError() +
             "; is DISPLAY or WAYLAND_DISPLAY set?)";
    SDL_Quit();
    return nullptr;
  }
  // Drivers that show nothing are taken only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // The variable may hold a list such as `x11,dummy`, so finding the driver's name anywhere in it
  // counts as asking for it.
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strstr(asked, driver))) {
    *error = std::string("no display to open a window on (only the '") + driver +
             "' video driver is available)";
    SDL_Quit();
    return nullptr;
  }

  auto state = std::make_unique<State>();
  state->settings = settings;
  state->options = options;
  SDL_Rect usable{0, 0, 1280, 1024};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 1280, 1024};
  Size size = initialWindowSize(usable.w, usable.h, settings.squarePixels);
  state->window = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.w, size.h, SDL_WINDOW_RESIZABLE);
  if (!state->window) {
    *error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Target textures are requested because draw scales through one; the software renderer is the
  // fallback.
  state->renderer =
      SDL_CreateRenderer(state->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!state->renderer)
    state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
  if (!state->renderer) {
    *error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(state->renderer, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    state->maxTextureSize = std::min(info.max_texture_width, info.max_texture_height);
  // A renderer that reports no limit keeps the default of 4096, and a larger limit than 8192 is
  // not used.
  state->maxTextureSize = std::min(state->maxTextureSize, 8192);
  state->pictureTexture =
      SDL_CreateTexture(state->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        kScreenWidth, kScreenHeight);
  state->consoleTexture =
      SDL_CreateTexture(state->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        kConsolePixelWidth, kConsolePixelHeight);
  if (!state->pictureTexture || !state->consoleTexture) {
    *error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Nearest here keeps pixel edges hard in the whole-multiple step; smoothing is left to the
  // prescaled texture.
  SDL_SetTextureScaleMode(state->pictureTexture, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(state->consoleTexture, SDL_ScaleModeNearest);
  state->focused = (SDL_GetWindowFlags(state->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  state->updateRefreshRate();
  return std::unique_ptr<Window>(new Window(std::move(state)));
}

Window::Window(std::unique_ptr<State> state) : s_(std::move(state)) {}

// Defined here because the unique_ptr can delete State only where the type is complete.
Window::~Window() = default;

// Returns the program's exit status, or 1 when a standard exception stopped it. The worker catches
// these itself, because an exception that leaves a thread's function ends the whole process.
int Window::run(const std::function<int()>& program) {
  State& s = *s_;
  // Written by the worker and read after the join, so it needs no lock.
  int status = 1;
  std::thread worker([&] {
    try {
      status = program();
    } catch (const ProgramExit& e) {
      status = e.status;
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s: out of memory\n", s.options.program);
      status = 1;
    } catch (const std::exception&) {
      std::fprintf(stderr, "%s: the program stopped on an internal error\n", s.options.program);
      status = 1;
    }
    // The screen as the program left it.
    if (s.pc) s.publish(*s.pc);
    // Raised after the last publish, so once the window sees it the final screen is ready to take.
    s.programDone.store(true, std::memory_order_release);
  });

  while (!s.programDone.load(std::memory_order_acquire)) s.step();
  worker.join();

  // The final screen stays until a key is pressed or the window is closed.
  if (s.options.keepFinalScreen && !s.closeRequested.load(std::memory_order_acquire)) {
    s.keyboard.releaseAll();
    // Each step still presents, so the last frame is picked up here if it was not yet shown, and
    // resizing, full screen and screenshots go on working.
    while (!s.closeRequested.load(std::memory_order_acquire)) {
      if (s.step()) break;
    }
  }
  return status;
}

void Window::setTitle(std::string_view title) {
  State& s = *s_;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Longer titles are cut to 255 bytes, which leaves room for the terminator.
    const size_t length = std::min(title.size(), sizeof s.title - 1);
    std::memcpy(s.title, title.data(), length);
    s.title[length] = '\0';
    s.titleChanged.store(true, std::memory_order_release);
  }
}

void Window::poll(Pc& pc, PollReason) {
  s_->service(pc);
}

// Returns after about 20 ms even without input, so the caller must look for itself and call again.
// The first service publishes a changed screen before the sleep; the second delivers what ended
// it, or throws if that was a close.
void Window::waitForInput(Pc& pc) {
  State& s = *s_;
  s.service(pc);
  std::unique_lock<std::mutex> guard(s.lock);
  s.wake.wait_for(guard, std::chrono::milliseconds(20), [&] {
    return s.closeRequested.load(std::memory_order_relaxed) ||
           s.inputWaiting.load(std::memory_order_relaxed) ||
           (s.frameWanted.load(std::memory_order_relaxed) && s.screenChanged(pc));
  });
  // Must come before service, which may take the same lock; the mutex is not recursive and the
  // thread would block on itself.
  guard.unlock();
  s.service(pc);
}

// Flushed line by line so that a reader at the other end of a pipe gets each line at once.
void Window::consoleLine(Pc&, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Passes on the mode alone, for the mouse capture; the new screen itself follows with the next
// publish.
void Window::displayModeChanged(Pc& pc) {
  s_->mode.store(uint8_t(pc.mode), std::memory_order_release);
}

}  // namespace torvel::sdl
