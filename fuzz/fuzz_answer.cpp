// Fuzz target: typed lines. The first byte tells how many lines the console
// shows before the prompt (mod 32); the rest is used twice:
//  1. up to its first line feed, as one line for the answer conversion,
//     checked against the C library's reading whenever it is a plain decimal
//     number;
//  2. as keys typed into the console's answer dialogue: every byte is an
//     ordinary key (a line feed types Enter), except a 0 byte, which makes the
//     next byte the scan code of an extended key. The dialogue ends when the
//     keys run out or after a few refused answers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/pc.h"

namespace {

using namespace torvel;

constexpr int kMaxRefusals = 6;

// An independent reading of a decimal answer: blanks, an optional sign,
// digits with an optional point, an optional exponent (E or D) and blanks,
// converted by the C library in extended precision and rounded half to even.
// Returns false for any other line, and for lines with more significant
// digits than extended precision tells apart near a half.
bool referenceDecimal(std::string_view line, int32_t& value, bool& overflow) {
  size_t first = 0;
  size_t last = line.size();
  while (first < last && line[first] == ' ') ++first;
  while (last > first && line[last - 1] == ' ') --last;
  std::string text(line.substr(first, last - first));
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  int mantissaDigits = 0;
  int significant = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++mantissaDigits;
      if (significant > 0 || c != '0') ++significant;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0 || significant > 18) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    text[i] = 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t exponentStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == exponentStart) return false;
  }
  if (i != text.size()) return false;
  const long double v = std::strtold(text.c_str(), nullptr);
  const long double r = std::nearbyintl(v);  // the default mode: half to even
  overflow = !(r >= -32768.0L && r <= 32767.0L);
  value = overflow ? 0 : static_cast<int32_t>(r);
  return true;
}

void checkConversion(std::string_view line) {
  int16_t value = 12345;
  const AnswerVerdict verdict = convertAnswer(line, value);
  int32_t expected = 0;
  bool overflow = false;
  if (!referenceDecimal(line, expected, overflow)) return;
  if (overflow) {
    if (verdict != AnswerVerdict::Overflow) __builtin_trap();
  } else if (verdict != AnswerVerdict::Taken || value != expected) {
    __builtin_trap();
  }
}

class TypingBackend final : public Backend {
 public:
  TypingBackend(const uint8_t* keys, size_t count) : keys_(keys), count_(count) {}

  void poll(Pc& pc, PollReason reason) override {
    if (reason == PollReason::Waiting) typeNext(pc);
  }
  void waitForInput(Pc& pc) override { typeNext(pc); }
  void consoleLine(Pc&, std::string_view line) override {
    if (line == "Redo from start") ++refusals_;
  }

 private:
  void typeNext(Pc& pc) {
    if (refusals_ >= kMaxRefusals) throw ProgramExit{1, "too many refusals"};
    if (pc.keys.count > 0) return;  // the editor has not taken the last key yet
    if (next_ >= count_) throw ProgramExit{1, "out of keys"};
    const uint8_t b = keys_[next_++];
    if (b == 0) {
      const uint8_t scan = next_ < count_ ? keys_[next_++] : 0;
      keyPressed(pc, extendedKey(scan));
    } else {
      keyPressed(pc, ordinaryKey(b == '\n' ? kKeyEnter : b));
    }
  }

  const uint8_t* keys_;
  size_t count_;
  size_t next_ = 0;
  int refusals_ = 0;
};

// Everything the dialogue writes is printable: the prompt, the typed
// characters it echoes, "Overflow" and "Redo from start".
bool consoleIsPrintable(const TextConsole& c) {
  for (const auto& row : c.cells) {
    for (uint8_t ch : row) {
      if (ch < 32 || ch > 126) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view keys(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkConversion(keys.substr(0, keys.find('\n')));

  VirtualClock clock;
  TypingBackend backend(data + 1, size - 1);
  Pc pc(clock, &backend);
  try {
    // The first byte moves the prompt down the screen, to the last row and
    // the scrolling that typing there brings.
    clearScreen(pc);
    for (int i = 0; i < data[0] % 32; ++i) printLine(pc, "The quick brown fox");
    for (int prompt = 0; prompt < 3; ++prompt) {
      readIntegerAnswer(pc, "Select Quality (1 = best, 3 = worst) : ");
      // The cursor may sit just past the last column (a wrap still pending).
      const TextConsole& c = pc.console;
      if (c.cursorRow < 0 || c.cursorRow >= c.rows || c.cursorColumn < 0 ||
          c.cursorColumn > c.columns || !consoleIsPrintable(c)) {
        __builtin_trap();
      }
    }
  } catch (const ProgramExit&) {
    // The keys ran out, or the dialogue went on too long.
  }
  return 0;
}
