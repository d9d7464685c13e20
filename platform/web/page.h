// The web backend: the emulated PC in a page, with the browser's keyboard and
// mouse as the PC's. Everything runs on the page's one thread: the program
// gives the browser its turn at the platform calls (once a display frame's
// worth of time has passed), and the browser's events are collected in
// between and handed to the program at its next platform call.
//
// Page keys: Alt+Enter toggles full screen. The page's buttons and settings
// are in shell.html.
//
// While the page is hidden (another tab, a minimised window) the program does
// not run: it waits at its next keyboard read, and the clock it is given stops
// with it, so the hidden time counts neither in play nor in the frame rate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/recorder.h"
#include "platform/view/keys.h"
#include "platform/view/mouse.h"
#include "platform/view/view.h"

namespace torvel::web {

// A recording goes to the page, which keeps it for a download.
class PageRecordingSink final : public RecordingSink {
 public:
  bool write(const char* data, size_t size) override;
};

// The browser's clock (performance.now), a call out of the module at every
// reading.
class BrowserClock final : public Clock {
 public:
  uint64_t nowNanoseconds() override;
};

// The clock the program is given: the machine's, stopped while the page is
// hidden.
class PausingClock final : public Clock {
 public:
  void attach(Clock& machine) { machine_ = &machine; }
  uint64_t nowNanoseconds() override;
  bool mayHaveReached(uint64_t deadlineNanoseconds) override;
  void pause();
  void resume();

 private:
  Clock* machine_ = nullptr;
  uint64_t hidden_ = 0;    // machine time spent paused, in all
  uint64_t pausedAt_ = 0;  // machine time of the pause under way
  bool paused_ = false;
};

// What the page's settings give.
struct PageSettings {
  bool squarePixels = false;
  double mouseSensitivity = view::kDefaultMouseSensitivity;
};

class Page final : public Backend {
 public:
  Page();
  ~Page() override;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Records the session on `pc` when the page's setting asks for it.
  void recordIfAsked(Pc& pc);

  // Runs the program; when it has ended, the page keeps its last screen
  // until a key is pressed. Returns the program's exit status.
  int run(Pc& pc, const std::function<int()>& program);

  void poll(Pc& pc, PollReason reason) override;
  void waitForInput(Pc& pc) override;
  void consoleLine(Pc& pc, std::string_view line) override;
  void displayModeChanged(Pc& pc) override;

  // ---- From the browser's events (between two turns of the program) ----
  // Returns true when the page cancels the event's browser meaning.
  bool keyDown(const char* key, const char* code, bool ctrl, bool alt, bool meta, bool repeat);
  void keyUp(const char* key, const char* code);
  void mouseMoved(int32_t dx, int32_t dy);
  // A drag on a touch screen: motion as the mouse's, with no pointer to take.
  void dragged(int32_t dx, int32_t dy);
  void mouseTaken(bool taken);
  void keyboardLost();
  void setSettings(bool squarePixels, double mouseSensitivity);
  // The stage changed size: draw again at the next turn.
  void stageChanged() { redraw_ = true; }
  // Hands the recording so far to the page (for a download).
  void flushRecording() {
    if (recorder_) recorder_->flush();
  }
  // Ends the wait at the closing screen, as a key press does.
  void close() { ++pressesSeen_; }
  // For the page's tests: the program's clock, its keyboard reads (one each
  // pass of play) and the key presses it was given.
  uint64_t programNanoseconds() { return clock_.nowNanoseconds(); }
  uint32_t keyboardReads() const { return keyboardReads_; }
  uint32_t keyPresses() const { return pressesSeen_; }

 private:
  void takeInput(Pc& pc, uint64_t now);
  void present(Pc& pc, uint64_t now);
  void draw(const Pc& pc);
  // Waits, without running, while the page is hidden.
  void pauseWhileHidden(Pc& pc);
  // Motion in pixels, scaled to mickeys for the next reading.
  void addMotion(int32_t dx, int32_t dy);

  // A full reading of the browser's clock, which the questions then answer
  // from.
  uint64_t readClock() { return sampled_.nowNanoseconds(); }

  PageSettings settings_;
  BrowserClock browser_;
  SampledClock sampled_;  // the browser's clock, read about every 50 microseconds
  PausingClock clock_;
  PageRecordingSink sink_;
  std::unique_ptr<SessionRecorder> recorder_;
  view::KeyPresses keys_;
  view::MickeyScaler mickeys_;
  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
  bool mouseTaken_ = false;
  uint64_t takenAt_ = 0;
  uint32_t pressesSeen_ = 0;  // every key press, for the final screen's wait

  bool drawnOnce_ = false;
  bool redraw_ = true;
  uint32_t drawnGeneration_ = 0;
  DisplayMode drawnMode_ = DisplayMode::Text80x25;
  bool blinkOn_ = true;
  uint64_t lastTurn_ = 0;
  uint32_t idleReads_ = 0;
  uint32_t keyboardReads_ = 0;
  bool playing_ = false;

  uint32_t colours_[256] = {};
  uint32_t pixels_[view::kConsolePixelWidth * view::kConsolePixelHeight] = {};
  uint8_t rows_[kScreenWidth * kScreenHeight] = {};
};

}  // namespace torvel::web
