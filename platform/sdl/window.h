// The window backend: the emulated PC shown in a desktop window, with the
// desktop's keyboard and mouse as the PC's.
//
// The window lives on the process's first thread and the program runs on a
// second one, so that showing the screen never slows the program down: the
// program hands over a copy of what the display shows when the window asks
// for one (at most once per refresh of the desktop's display), and takes the
// keys and mouse motion that the window has collected at each platform call.
//
// Window keys: Alt+Enter toggles full screen, Ctrl+F5 writes a screenshot
// into the current folder, Ctrl+F10 releases the mouse (a click takes it
// again). Settings: platform/sdl/settings.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace torvel::sdl {

// How a program other than the viewer (rvx view) uses the window.
struct WindowOptions {
  const char* title = "TORVEL";    // the first title
  const char* program = "torvel";  // the name its lines on standard error start with
  std::string screenshotFolder;    // where Ctrl+F5 writes; empty for the current folder
  bool keepFinalScreen = true;     // after the program, until a key or the close
};

class Window final : public Backend {
 public:
  // Opens the window. When there is no display to show it on, returns null
  // and sets *error to a one-line reason.
  static std::unique_ptr<Window> open(std::string* error);
  static std::unique_ptr<Window> open(std::string* error, const WindowOptions& options);

  // The window's title from now on (cut to 255 bytes). May be called on the
  // program's thread; the window shows it at its next turn. Allocates
  // nothing.
  void setTitle(std::string_view title);
  ~Window() override;

  // Runs `program` on a second thread while this thread shows the window.
  // When the program returns, the window keeps showing its last text screen
  // until a key is pressed or the window is closed (unless the options say
  // otherwise). Closing the window ends
  // the program at its next platform call with status 0. Returns the
  // program's exit status.
  int run(const std::function<int()>& program);

  // Backend, called on the program's thread.
  void poll(Pc& pc, PollReason reason) override;
  void waitForInput(Pc& pc) override;
  void consoleLine(Pc& pc, std::string_view line) override;
  void displayModeChanged(Pc& pc) override;

  struct State;

 private:
  explicit Window(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace torvel::sdl
