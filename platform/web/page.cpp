#include "platform/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "platform/web/web_keys.h"

// The page's side of the backend (shell.html holds the rest): each function
// here is a small piece of JavaScript the program calls.

// Gives the browser its turn and comes back as soon as it has run what is
// waiting: a message to ourselves comes back sooner than a zero timeout.
EM_JS(void, torvel_page_yield, (), {
  Asyncify.handleSleep(function(wakeUp) {
    if (!Module.torvelChannel) {
      Module.torvelChannel = new MessageChannel();
      Module.torvelChannel.port1.onmessage = function() {
        var wake = Module.torvelWake;
        Module.torvelWake = null;
        if (wake) wake();
      };
    }
    Module.torvelWake = wakeUp;
    Module.torvelChannel.port2.postMessage(0);
  });
});

// Lets the page sleep for `ms` milliseconds or, when `ms` is negative, until
// the page is shown again (with no timer running meanwhile).
EM_JS(void, torvel_page_sleep, (int ms), {
  Asyncify.handleSleep(function(wakeUp) {
    if (ms < 0)
      Module.torvelWhenShown(wakeUp);
    else
      setTimeout(wakeUp, ms);
  });
});

// Tells the page where the backend is, so its buttons and settings can reach it.
EM_JS(void, torvel_page_started, (void* page), { Module.torvelPageStarted(page); });

// The stage the picture is shown on, in device pixels.
EM_JS(void, torvel_page_stage_size, (int* w, int* h), {
  var size = Module.torvelStageSize();
  HEAP32[w >> 2] = size[0];
  HEAP32[h >> 2] = size[1];
});

// Shows the source image (w x h RGBA pixels at `pixels`; black when w is 0)
// enlarged kx, ky times by whole pixels, then smoothly in the rectangle
// (rx, ry, rw, rh) of the stage; the rest of the stage is black.
EM_JS(void, torvel_page_draw,
      (const void* pixels, int w, int h, int kx, int ky, int rx, int ry, int rw, int rh),
      { Module.torvelDraw(HEAPU8, pixels, w, h, kx, ky, rx, ry, rw, rh); });

EM_JS(void, torvel_page_line, (const char* text, int length),
      { Module.torvelLine(UTF8ToString(text, length)); });

EM_JS(void, torvel_page_mode, (int playing), { Module.torvelPlaying(playing != 0); });

EM_JS(void, torvel_page_full_screen, (), { Module.torvelToggleFullScreen(); });

EM_JS(void, torvel_page_ended, (int status), { Module.torvelEnded(status); });

// The recording: whether the page's setting asks for one, and its text.
EM_JS(int, torvel_page_wants_recording, (), { return Module.torvelWantsRecording() ? 1 : 0; });
EM_JS(void, torvel_page_recording, (const char* data, int size),
      { Module.torvelRecording(UTF8ToString(data, size)); });

// Whether the page is hidden (another tab, a minimised window).
EM_JS(int, torvel_page_hidden, (), { return Module.torvelHidden() ? 1 : 0; });

// The program has ended and its closing screen waits for a key.
EM_JS(void, torvel_page_closing, (), { Module.torvelClosing(); });

// Whether the keyboard is typing into one of the page's own fields.
EM_JS(int, torvel_page_typing_in_form, (), { return Module.torvelTypingInForm() ? 1 : 0; });

namespace torvel::web {

namespace {

// A display frame: the page is shown and the browser gets its turn this often.
constexpr uint64_t kTurnNanoseconds = 16'000'000;
// Keyboard reads in a row that found nothing and drew nothing before the
// program is taken to be waiting (the start wait): from then on each read
// sleeps a little, so that waiting does not keep a processor core busy.
constexpr uint32_t kIdleReadsBeforeSleep = 2000;
constexpr int kIdleSleepMilliseconds = 4;
constexpr int kInputWaitMilliseconds = 5;
// torvel_page_sleep's length for a sleep until the page is shown again.
constexpr int kSleepUntilShown = -1;
constexpr int kInputCapacity = 64;

// 0x00RRGGBB as the canvas keeps it in memory: red, green, blue, alpha.
uint32_t canvasPixel(uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* page) {
  return static_cast<Page*>(page)->keyDown(e->key, e->code, e->ctrlKey, e->altKey, e->metaKey,
                                           e->repeat)
             ? EM_TRUE
             : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* e, void* page) {
  static_cast<Page*>(page)->keyUp(e->key, e->code);
  return EM_FALSE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void* page) {
  static_cast<Page*>(page)->mouseMoved(int32_t(e->movementX), int32_t(e->movementY));
  return EM_FALSE;
}

EM_BOOL onPointerLock(int, const EmscriptenPointerlockChangeEvent* e, void* page) {
  static_cast<Page*>(page)->mouseTaken(e->isActive != 0);
  return EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* page) {
  static_cast<Page*>(page)->keyboardLost();
  return EM_FALSE;
}

}  // namespace

uint64_t BrowserClock::nowNanoseconds() {
  const double ms = emscripten_get_now();
  if (!(ms > 0.0)) return 0;                     // also NaN
  if (!(ms < 1.8e13)) return UINT64_MAX / 1000;  // beyond five centuries
  return uint64_t(ms * 1e6);
}

uint64_t PausingClock::nowNanoseconds() {
  if (machine_ == nullptr) return 0;  // before the program runs
  const uint64_t machine = paused_ ? pausedAt_ : machine_->nowNanoseconds();
  return machine - hidden_;
}

bool PausingClock::mayHaveReached(uint64_t deadlineNanoseconds) {
  if (paused_) return nowNanoseconds() >= deadlineNanoseconds;
  return machine_->mayHaveReached(deadlineNanoseconds + hidden_);
}

void PausingClock::pause() {
  if (paused_) return;
  pausedAt_ = machine_->nowNanoseconds();
  paused_ = true;
}

void PausingClock::resume() {
  if (!paused_) return;
  const uint64_t now = machine_->nowNanoseconds();
  if (now > pausedAt_) hidden_ += now - pausedAt_;
  paused_ = false;
}

Page::Page() {
  sampled_.attach(browser_);
  clock_.attach(sampled_);
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(document, this, EM_TRUE, onKeyDown);
  emscripten_set_keyup_callback(document, this, EM_TRUE, onKeyUp);
  emscripten_set_mousemove_callback(document, this, EM_TRUE, onMouseMove);
  emscripten_set_pointerlockchange_callback(document, this, EM_TRUE, onPointerLock);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
  torvel_page_started(this);
}

Page::~Page() {
  emscripten_html5_remove_all_event_listeners();
}

bool PageRecordingSink::write(const char* data, size_t size) {
  torvel_page_recording(data, int(size));
  return true;
}

void Page::recordIfAsked(Pc& pc) {
  if (!torvel_page_wants_recording()) return;
  recorder_ = std::make_unique<SessionRecorder>(sink_);
  pc.recorder = recorder_.get();
}

int Page::run(Pc& pc, const std::function<int()>& program) {
  // The program's time is the browser's, less the time the page was hidden.
  // A reading of the browser's clock costs a call out of the module, so the
  // timer's many questions are answered from the last reading in between.
  pc.clock = &clock_;
  int status = 1;
  try {
    status = program();
  } catch (const ProgramExit& e) {
    status = e.status;
    if (!e.message.empty()) std::fprintf(stderr, "torvel: %s\n", e.message.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "torvel: %s\n", e.what());
    status = 1;
  }
  if (recorder_) recorder_->finish(pc);
  // The final screen stays until a key is pressed.
  playing_ = false;
  torvel_page_mode(0);
  keys_.releaseAll();
  const uint32_t before = pressesSeen_;
  redraw_ = true;
  torvel_page_closing();
  while (pressesSeen_ == before) {
    present(pc, readClock());
    torvel_page_sleep(20);
    pauseWhileHidden(pc);
  }
  torvel_page_ended(status);
  return status;
}

void Page::takeInput(Pc& pc, uint64_t now) {
  keys_.repeatUntil(now);
  KeyCode codes[kInputCapacity];
  int count = keys_.take(codes, kInputCapacity);
  for (int i = 0; i < count; ++i) keyPressed(pc, codes[i]);
  if (mouseX_ != 0 || mouseY_ != 0) {
    addMouseMotion(pc, mouseX_, mouseY_);
    mouseX_ = mouseY_ = 0;
  }
}

void Page::poll(Pc& pc, PollReason reason) {
  // The browser's events arrive only while it has its turn, so the keyboard
  // read of each pass is where input is taken and turns are given; the other
  // platform calls need not look at the clock. Only a run of keyboard reads
  // with nothing else between them is a wait. The clock is read only where
  // input waits or the turn may be due (a question, answered mostly from the
  // last reading): held keys repeat, and the browser's events come in, at
  // the turns.
  if (reason != PollReason::KeyRead) {
    idleReads_ = 0;
    return;
  }
  ++keyboardReads_;
  const bool hadInput = keys_.count() != 0 || mouseX_ != 0 || mouseY_ != 0;
  const bool turnDue = sampled_.mayHaveReached(lastTurn_ + kTurnNanoseconds);
  uint64_t now = lastTurn_;
  if (hadInput || turnDue) {
    now = readClock();
    takeInput(pc, now);
  }
  const bool quiet = !hadInput && pc.keys.count == 0 && drawnOnce_ &&
                     pc.screenGeneration == drawnGeneration_ && pc.mode == drawnMode_;
  idleReads_ = quiet ? idleReads_ + 1 : 0;
  if (idleReads_ >= kIdleReadsBeforeSleep) {
    now = readClock();
    present(pc, now);
    torvel_page_sleep(kIdleSleepMilliseconds);
    pauseWhileHidden(pc);
    lastTurn_ = readClock();
    takeInput(pc, lastTurn_);
    return;
  }
  if (!turnDue || now - lastTurn_ < kTurnNanoseconds) return;
  present(pc, now);
  torvel_page_yield();
  pauseWhileHidden(pc);
  lastTurn_ = readClock();
  takeInput(pc, lastTurn_);
}

void Page::waitForInput(Pc& pc) {
  present(pc, readClock());
  torvel_page_sleep(kInputWaitMilliseconds);
  pauseWhileHidden(pc);
  lastTurn_ = readClock();
  takeInput(pc, lastTurn_);
}

void Page::pauseWhileHidden(Pc& pc) {
  if (!torvel_page_hidden()) return;
  // A key held when the page went away is not held when it comes back.
  keys_.releaseAll();
  clock_.pause();
  torvel_page_sleep(kSleepUntilShown);
  clock_.resume();
  redraw_ = true;
  present(pc, readClock());
}

void Page::consoleLine(Pc&, std::string_view line) {
  torvel_page_line(line.data(), int(line.size()));
}

void Page::displayModeChanged(Pc& pc) {
  const bool playing = pc.mode == DisplayMode::Graphics320x200;
  if (playing == playing_) return;
  playing_ = playing;
  mickeys_.reset();
  mouseX_ = mouseY_ = 0;
  torvel_page_mode(playing ? 1 : 0);
}

void Page::present(Pc& pc, uint64_t now) {
  bool changed =
      redraw_ || !drawnOnce_ || pc.screenGeneration != drawnGeneration_ || pc.mode != drawnMode_;
  if (pc.mode == DisplayMode::Text80x25 && pc.console.cursorVisible) {
    bool on = view::cursorPhaseOn(now);
    if (on != blinkOn_) changed = true;
    blinkOn_ = on;
  }
  if (!changed) return;
  draw(pc);
  drawnOnce_ = true;
  redraw_ = false;
  drawnGeneration_ = pc.screenGeneration;
  drawnMode_ = pc.mode;
}

void Page::draw(const Pc& pc) {
  int stageW = 0, stageH = 0;
  torvel_page_stage_size(&stageW, &stageH);
  view::colourTableToPixels(pc.colours, colours_);
  for (uint32_t& c : colours_) c = canvasPixel(c);
  int w = 0, h = 0;
  if (pc.mode == DisplayMode::Text80x25) {
    view::renderConsole(pc.console, colours_, blinkOn_, pixels_);
    w = view::kConsolePixelWidth;
    h = view::kConsolePixelHeight;
  } else if (pc.mode == DisplayMode::Graphics320x200) {
    copyScreenRows(pc, rows_);
    view::renderPicture(rows_, colours_, pixels_);
    w = kScreenWidth;
    h = kScreenHeight;
  }
  // The two-colour mode is passed through; it stays black.
  view::Aspect aspect = view::displayAspect(settings_.squarePixels);
  view::Rect r = view::letterbox(stageW, stageH, aspect.w, aspect.h);
  constexpr int kMaxPrescaled = 8192;
  int kx = w > 0 ? view::prescaleFactor(r.w, w, kMaxPrescaled / w) : 1;
  int ky = h > 0 ? view::prescaleFactor(r.h, h, kMaxPrescaled / h) : 1;
  torvel_page_draw(pixels_, w, h, kx, ky, r.x, r.y, r.w, r.h);
}

bool Page::keyDown(const char* key, const char* code, bool ctrl, bool alt, bool meta, bool repeat) {
  if (torvel_page_typing_in_form()) return false;
  PageKey k = translatePageKey(key, code, KeyModifiers{ctrl, alt, meta});
  if (k.action == PageKeyAction::FullScreen) {
    if (!repeat) torvel_page_full_screen();
    return true;
  }
  // The browser's own repeats are dropped: the held key repeats as the PC's.
  if (repeat) return !k.browserKeeps;
  ++pressesSeen_;
  const uint64_t now = readClock();
  if (k.action == PageKeyAction::Code) {
    keys_.press(k.code);
    keys_.hold(physicalKeyId(key, code), k.code, now);
  } else {
    // Shift, Ctrl and Alt alone: a press with no code; they do not repeat
    // and leave the repeat of a held key running.
    keys_.press(KeyCode{});
  }
  return !k.browserKeeps;
}

void Page::keyUp(const char* key, const char* code) {
  keys_.release(physicalKeyId(key, code));
}

void Page::mouseMoved(int32_t dx, int32_t dy) {
  if (!mouseTaken_ || !playing_) return;
  if (readClock() < takenAt_ + view::kCaptureSettleNanoseconds) return;
  addMotion(dx, dy);
}

void Page::dragged(int32_t dx, int32_t dy) {
  if (playing_) addMotion(dx, dy);
}

void Page::addMotion(int32_t dx, int32_t dy) {
  int32_t mx = 0, my = 0;
  mickeys_.scale(dx, dy, settings_.mouseSensitivity, mx, my);
  // The driver's counters are 16 bits; wrap here the same way.
  mouseX_ = int32_t(int16_t(uint16_t(uint32_t(mouseX_) + uint32_t(mx))));
  mouseY_ = int32_t(int16_t(uint16_t(uint32_t(mouseY_) + uint32_t(my))));
}

void Page::mouseTaken(bool taken) {
  if (taken && !mouseTaken_) {
    takenAt_ = readClock();
    mickeys_.reset();
  }
  mouseTaken_ = taken;
}

void Page::keyboardLost() {
  keys_.releaseAll();
}

void Page::setSettings(bool squarePixels, double mouseSensitivity) {
  settings_.squarePixels = squarePixels;
  if (std::isfinite(mouseSensitivity) && mouseSensitivity > 0.0 &&
      mouseSensitivity <= view::kMaxMouseSensitivity)
    settings_.mouseSensitivity = mouseSensitivity;
  redraw_ = true;
}

}  // namespace torvel::web

// The page's buttons and settings reach the backend through these.
extern "C" {

EMSCRIPTEN_KEEPALIVE void torvel_page_set_settings(void* page, int squarePixels,
                                                   double mouseSensitivity) {
  static_cast<torvel::web::Page*>(page)->setSettings(squarePixels != 0, mouseSensitivity);
}

EMSCRIPTEN_KEEPALIVE void torvel_page_flush_recording(void* page) {
  static_cast<torvel::web::Page*>(page)->flushRecording();
}

EMSCRIPTEN_KEEPALIVE void torvel_page_stage_changed(void* page) {
  static_cast<torvel::web::Page*>(page)->stageChanged();
}

EMSCRIPTEN_KEEPALIVE void torvel_page_close(void* page) {
  static_cast<torvel::web::Page*>(page)->close();
}

EMSCRIPTEN_KEEPALIVE double torvel_page_program_ms(void* page) {
  return double(static_cast<torvel::web::Page*>(page)->programNanoseconds()) / 1e6;
}

EMSCRIPTEN_KEEPALIVE uint32_t torvel_page_keyboard_reads(void* page) {
  return static_cast<torvel::web::Page*>(page)->keyboardReads();
}

EMSCRIPTEN_KEEPALIVE uint32_t torvel_page_key_presses(void* page) {
  return static_cast<torvel::web::Page*>(page)->keyPresses();
}

// A drag on a touch screen (platform/web/touch.js), in pixels.
EMSCRIPTEN_KEEPALIVE void torvel_page_dragged(void* page, int dx, int dy) {
  static_cast<torvel::web::Page*>(page)->dragged(int32_t(dx), int32_t(dy));
}

}  // extern "C"
