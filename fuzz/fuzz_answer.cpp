// Fuzz target: typed lines. The input is used twice:
//  1. as one line for the answer conversion, checked against a plain decimal
//     reading whenever the line is nothing but blanks, a sign and digits;
//  2. as keys typed into the console's answer dialogue: every byte is an
//     ordinary key (a line feed types Enter), except a 0 byte, which makes the
//     next byte the scan code of an extended key. The dialogue ends when the
//     keys run out or after a few refused answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/pc.h"

namespace {

using namespace torvel;

constexpr int kMaxRefusals = 6;

// The value of a line that is blanks, an optional sign, decimal digits and
// blanks; returns false for any other line. `overflow` tells a number outside
// the 16-bit range.
bool plainDecimal(std::string_view line, int32_t& value, bool& overflow) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  const size_t digitsStart = i;
  int64_t magnitude = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    if (magnitude < 1000000) magnitude = magnitude * 10 + (line[i] - '0');
    ++i;
  }
  if (i == digitsStart) return false;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i != line.size()) return false;
  const int64_t v = negative ? -magnitude : magnitude;
  overflow = v < -32768 || v > 32767;
  value = static_cast<int32_t>(overflow ? 0 : v);
  return true;
}

void checkConversion(std::string_view line) {
  int16_t value = 12345;
  const AnswerVerdict verdict = convertAnswer(line, value);
  int32_t expected = 0;
  bool overflow = false;
  if (!plainDecimal(line, expected, overflow)) return;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkConversion(std::string_view(reinterpret_cast<const char*>(data), size));

  VirtualClock clock;
  TypingBackend backend(data, size);
  Pc pc(clock, &backend);
  try {
    for (int prompt = 0; prompt < 3; ++prompt) {
      readIntegerAnswer(pc, "Select Quality (1 = best, 3 = worst) : ");
      // The cursor may sit just past the last column (a wrap still pending).
      const TextConsole& c = pc.console;
      if (c.cursorRow < 0 || c.cursorRow >= c.rows || c.cursorColumn < 0 ||
          c.cursorColumn > c.columns) {
        __builtin_trap();
      }
    }
  } catch (const ProgramExit&) {
    // The keys ran out, or the dialogue went on too long.
  }
  return 0;
}
