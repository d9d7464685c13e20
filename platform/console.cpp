// The 80x25 text console and the line editor of readIntegerAnswer.
#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "platform/pc_internal.h"
#include "platform/recorder.h"

namespace torvel {
namespace {

int cellCount(const TextConsole& c) {
  return c.columns * c.rows;
}

void scrollUp(TextConsole& c) {
  std::memmove(c.cells[0], c.cells[1], sizeof c.cells - sizeof c.cells[0]);
  std::memset(c.cells[kTextRows - 1], ' ', sizeof c.cells[0]);
  // A console smaller than the store keeps its last row blank too.
  std::memset(c.cells[c.rows - 1], ' ', sizeof c.cells[0]);
}

// Moves the cursor to the start of the next row, scrolling on the last one.
void newLine(TextConsole& c) {
  c.cursorColumn = 0;
  if (c.cursorRow + 1 < c.rows) {
    ++c.cursorRow;
  } else {
    scrollUp(c);
  }
}

// Writes one character at the cursor. A character past the last column
// first wraps to the next row, so a line of exactly 80 fills one row.
void putChar(TextConsole& c, uint8_t ch) {
  if (c.cursorColumn >= c.columns) newLine(c);
  c.cells[c.cursorRow][c.cursorColumn] = ch;
  ++c.cursorColumn;
}

void putText(Pc& pc, std::string_view text) {
  for (char ch : text) putChar(pc.console, static_cast<uint8_t>(ch));
  ++pc.screenGeneration;
}

void completeLine(Pc& pc, std::string_view line) {
  newLine(pc.console);
  ++pc.screenGeneration;
  if (pc.backend != nullptr) pc.backend->consoleLine(pc, line);
}

// Cells are addressed by a running position, row * columns + column; the
// cursor after the cell at p - 1 sits at the end of that cell's row (a wrap
// still pending), exactly as putChar leaves it.
void placeCursorAfter(TextConsole& c, int p) {
  if (p <= 0) {
    c.cursorRow = 0;
    c.cursorColumn = 0;
    return;
  }
  c.cursorRow = static_cast<int16_t>((p - 1) / c.columns);
  c.cursorColumn = static_cast<int16_t>((p - 1) % c.columns + 1);
}

KeyCode nextTypedKey(Pc& pc) {
  for (;;) {
    serviceTimer(pc);
    KeyBuffer& k = pc.keys;
    if (k.count > 0) {
      KeyCode code = k.codes[k.head];
      k.head = static_cast<uint8_t>((k.head + 1) % kKeyBufferSize);
      --k.count;
      return code;
    }
    detail::awaitInput(pc);
  }
}

// The cursor shows while a line is typed, and goes away however typing ends.
struct CursorShown {
  explicit CursorShown(Pc& machine) : pc(machine) { show(true); }
  ~CursorShown() { show(false); }
  void show(bool on) {
    pc.console.cursorVisible = on;
    ++pc.screenGeneration;
  }
  Pc& pc;
};

// Lets the user type one line after the prompt; returns it once Enter ends it.
std::string_view editLine(Pc& pc, char (&line)[kAnswerMaxLength]) {
  TextConsole& c = pc.console;
  CursorShown shown(pc);
  int start = c.cursorRow * c.columns + c.cursorColumn;  // where the answer begins
  int16_t startRow = c.cursorRow;                        // the cursor with nothing typed
  const int16_t startColumn = c.cursorColumn;
  int length = 0;
  for (;;) {
    const KeyCode key = nextTypedKey(pc);
    if (key.length != 1) continue;  // extended keys do nothing here
    const uint8_t ch = key.bytes[0];
    if (ch == kKeyEnter) return std::string_view(line, static_cast<size_t>(length));
    if (ch == kKeyBackspace) {
      if (length == 0) continue;
      --length;
      const int p = start + length;
      c.cells[p / c.columns][p % c.columns] = ' ';
      if (length == 0) {
        c.cursorRow = startRow;
        c.cursorColumn = startColumn;
      } else {
        placeCursorAfter(c, p);
      }
      ++pc.screenGeneration;
      continue;
    }
    if (ch < 32 || ch > 126 || length == kAnswerMaxLength) continue;
    int p = start + length;
    if (p >= cellCount(c)) {  // the answer runs off the last row
      if (start < c.columns || startRow < 1) continue;
      scrollUp(c);
      start -= c.columns;
      --startRow;
      p -= c.columns;
    }
    c.cells[p / c.columns][p % c.columns] = ch;
    line[length++] = static_cast<char>(ch);
    placeCursorAfter(c, p + 1);
    ++pc.screenGeneration;
  }
}

}  // namespace

namespace detail {

void blankConsole(TextConsole& console) {
  std::memset(console.cells, ' ', sizeof console.cells);
  console.cursorRow = 0;
  console.cursorColumn = 0;
}

}  // namespace detail

void setTextSize(Pc& pc, int columns, int rows) {
  detail::boundary(pc, PollReason::Other);
  // The store holds at most 80x25; the console never asks for more.
  const auto cols = static_cast<int16_t>(std::clamp(columns, 1, kTextColumns));
  const auto rws = static_cast<int16_t>(std::clamp(rows, 1, kTextRows));
  TextConsole& c = pc.console;
  if (c.columns == cols && c.rows == rws) return;
  c.columns = cols;
  c.rows = rws;
  detail::blankConsole(c);
  ++pc.screenGeneration;
}

void clearScreen(Pc& pc) {
  detail::boundary(pc, PollReason::Other);
  if (pc.mode == DisplayMode::Text80x25) {
    detail::blankConsole(pc.console);
    ++pc.screenGeneration;
  } else {
    detail::clearPixels(pc);
  }
}

void printLine(Pc& pc, std::string_view text) {
  if (pc.recorder != nullptr) pc.recorder->consoleLineBegins(pc);
  detail::boundary(pc, PollReason::Other);
  putText(pc, text);
  completeLine(pc, text);
}

int16_t readIntegerAnswer(Pc& pc, std::string_view prompt) {
  detail::boundary(pc, PollReason::Waiting);
  // The whole typed line with its prompt, for the backend's console log.
  char shown[kTextColumns * kTextRows + kAnswerMaxLength];
  const size_t promptLength = std::min(prompt.size(), sizeof shown - kAnswerMaxLength);
  std::memcpy(shown, prompt.data(), promptLength);
  for (;;) {
    putText(pc, prompt);
    char line[kAnswerMaxLength];
    const std::string_view typed = editLine(pc, line);
    if (pc.recorder != nullptr) pc.recorder->typedLine(pc, typed);
    std::memcpy(shown + promptLength, typed.data(), typed.size());
    completeLine(pc, std::string_view(shown, promptLength + typed.size()));
    int16_t value = 0;
    switch (convertAnswer(typed, value)) {
      case AnswerVerdict::Taken:
        return value;
      case AnswerVerdict::Overflow:
        putText(pc, "Overflow");
        completeLine(pc, "Overflow");
        [[fallthrough]];
      case AnswerVerdict::Redo:
        putText(pc, "Redo from start");
        completeLine(pc, "Redo from start");
        break;
    }
  }
}

std::string consoleRow(const Pc& pc, int row) {
  if (row < 0 || row >= kTextRows) return std::string(kTextColumns, ' ');
  return std::string(reinterpret_cast<const char*>(pc.console.cells[row]), kTextColumns);
}

}  // namespace torvel
