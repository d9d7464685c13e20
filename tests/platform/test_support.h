// A small scripted backend for the platform tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace torvel::testing_support {

// Delivers one scripted key press each time the program waits for input and
// ends the run when the script is used up.
class KeyScript final : public Backend {
 public:
  void type(std::string_view text) {
    for (char c : text) presses.push_back(ordinaryKey(static_cast<uint8_t>(c)));
  }
  void poll(Pc&, PollReason) override { ++polls; }
  void waitForInput(Pc& pc) override {
    ++waits;
    if (presses.empty()) throw ProgramExit{1, "script used up"};
    keyPressed(pc, presses.front());
    presses.pop_front();
  }
  void consoleLine(Pc&, std::string_view line) override { lines.emplace_back(line); }

  std::deque<KeyCode> presses;
  std::vector<std::string> lines;
  int polls = 0;
  int waits = 0;
};

// A console row without its trailing blanks.
inline std::string rowText(const Pc& pc, int row) {
  std::string r = consoleRow(pc, row);
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

}  // namespace torvel::testing_support
