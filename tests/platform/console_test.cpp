/*
 * Checks how typed lines become 16-bit numbers and how text lands on the 80 by 25 screen. The
 * screen tests print through a Pc and read the rows and cursor back. The conversion table calls
 * convertAnswer directly, without a Pc. The prompt tests join the two: a backend feeds keys to
 * readIntegerAnswer, which echoes them and asks again until a line converts or the keys run out.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/pc.h"
#include "tests/platform/test_support.h"
#include "tests/support/test_names.h"

namespace torvel {
namespace {

using testing_support::KeyScript;
using testing_support::rowText;

// The clock and script come before pc because members are built in declaration order and pc is
// constructed from both.
struct Console : ::testing::Test {
  VirtualClock clock;
  KeyScript script;
  Pc pc{clock, &script};
};

// The newline after the 25th line moves past the last row, so the screen scrolls once: L0 is lost,
// L1 tops the screen and the cursor waits on a blank row 24.
TEST_F(Console, ScrollsOnTheLastRowAndWrapsLongLines) {
  for (int i = 0; i < 25; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "L%d", i);
    printLine(pc, line);
  }
  EXPECT_EQ(rowText(pc, 0), "L1");
  EXPECT_EQ(rowText(pc, 23), "L24");
  EXPECT_EQ(rowText(pc, 24), "");
  EXPECT_EQ(pc.console.cursorRow, 24);

  clearScreen(pc);
  printLine(pc, std::string(80, 'a'));  // exactly one full row
  // The full row of a's must not leave a blank row behind it, so the b's start on row 1. 85
  // characters fill that row and put 5 on row 2.
  printLine(pc, std::string(85, 'b'));
  printLine(pc, "");
  printLine(pc, "end");
  EXPECT_EQ(rowText(pc, 0), std::string(80, 'a'));
  EXPECT_EQ(rowText(pc, 1), std::string(80, 'b'));
  EXPECT_EQ(rowText(pc, 2), "bbbbb");
  EXPECT_EQ(rowText(pc, 3), "");
  EXPECT_EQ(rowText(pc, 4), "end");
  EXPECT_EQ(pc.console.cursorRow, 5);
  EXPECT_EQ(pc.console.cursorColumn, 0);
}

TEST_F(Console, ClearScreenBlanksAndHomesTheCursor) {
  printLine(pc, "hello");
  clearScreen(pc);
  EXPECT_EQ(rowText(pc, 0), "");
  EXPECT_EQ(pc.console.cursorRow, 0);
  EXPECT_EQ(pc.console.cursorColumn, 0);
}

// The value counts only when the verdict is Taken; the zeros beside refused lines are never
// compared.
struct AnswerCase {
  const char* line;
  AnswerVerdict verdict;
  int16_t value;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class Answer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, Converts) {
  const AnswerCase& c = GetParam();
  // No case expects 12345, so a line that is taken without its value being stored fails the
  // comparison.
  int16_t value = 12345;
  EXPECT_EQ(convertAnswer(c.line, value), c.verdict) << '"' << c.line << '"';
  if (c.verdict == AnswerVerdict::Taken) {
    EXPECT_EQ(value, c.value) << '"' << c.line << '"';
  }
}

constexpr auto T = AnswerVerdict::Taken;
constexpr auto R = AnswerVerdict::Redo;
constexpr auto O = AnswerVerdict::Overflow;

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 32767.5 becomes 32768, which
// overflows. Hex and octal fill 16 bits and are read as signed, so &HFFFF is -1 while &H10000
// needs a 17th bit. A malformed line is refused as such before its size matters: 40000x is Redo,
// not Overflow.
INSTANTIATE_TEST_SUITE_P(
    TypedLines, Answer,
    ::testing::Values(AnswerCase{"3", T, 3}, AnswerCase{"", T, 0}, AnswerCase{"   ", T, 0},
                      AnswerCase{" 2 ", T, 2}, AnswerCase{"2.5", T, 2}, AnswerCase{"3.5", T, 4},
                      AnswerCase{"2.6", T, 3}, AnswerCase{"0.5", T, 0},
                      AnswerCase{"2.5000001", T, 3}, AnswerCase{"-1", T, -1},
                      AnswerCase{"+7", T, 7}, AnswerCase{"-2.5", T, -2}, AnswerCase{".5", T, 0},
                      AnswerCase{"1.", T, 1}, AnswerCase{"1.5E1", T, 15}, AnswerCase{"25e-1", T, 2},
                      AnswerCase{"1D3", T, 1000}, AnswerCase{"0e999999999", T, 0},
                      AnswerCase{"0.000000000000000000001e21", T, 1}, AnswerCase{"&H3", T, 3},
                      AnswerCase{"&hff", T, 255}, AnswerCase{"&HFFFF", T, -1},
                      AnswerCase{"&O17", T, 15}, AnswerCase{"&O177777", T, -1},
                      AnswerCase{"32767", T, 32767}, AnswerCase{"-32768", T, -32768},
                      AnswerCase{"-32768.5", T, -32768}, AnswerCase{"32766.5", T, 32766},
                      AnswerCase{"abc", R, 0}, AnswerCase{"1,2", R, 0}, AnswerCase{"2x", R, 0},
                      AnswerCase{"2 3", R, 0}, AnswerCase{".", R, 0}, AnswerCase{"-", R, 0},
                      AnswerCase{"1e", R, 0}, AnswerCase{"&H", R, 0}, AnswerCase{"&HG", R, 0},
                      AnswerCase{"&O8", R, 0}, AnswerCase{"-&H1", R, 0}, AnswerCase{"40000x", R, 0},
                      AnswerCase{"40000", O, 0}, AnswerCase{"32768", O, 0},
                      AnswerCase{"32767.5", O, 0}, AnswerCase{"-32769", O, 0},
                      AnswerCase{"1e5", O, 0}, AnswerCase{"123456789012", O, 0},
                      AnswerCase{"&H10000", O, 0}, AnswerCase{"&O200000", O, 0}),
    [](const ::testing::TestParamInfo<AnswerCase>& caseInfo) {
      return torvel::testnames::caseName(caseInfo.index, caseInfo.param.line);
    });

TEST_F(Console, RefusedLinesAskAgainUntilOneIsTaken) {
  printLine(pc, "title");
  script.type("abc\r40000\r");
  // The backspace in the next typed piece removes this x, so the line ends as 2 and not x2.
  script.type("x");
  script.presses.push_back(extendedKey(kScanLeft));  // ignored
  script.type("\b2\r");
  EXPECT_EQ(readIntegerAnswer(pc, "Q: "), 2);
  // A malformed line costs one message row, an overflow two. The last, empty row is where the
  // cursor rests after the accepted answer.
  const char* want[] = {
      "title", "Q: abc", "Redo from start", "Q: 40000", "Overflow", "Redo from start", "Q: 2", ""};
  for (int row = 0; row < 8; ++row) EXPECT_EQ(rowText(pc, row), want[row]) << row;
  EXPECT_EQ(pc.console.cursorRow, 7);
  EXPECT_FALSE(pc.console.cursorVisible);
  EXPECT_EQ(script.lines.back(), "Q: 2");
}

TEST_F(Console, PromptIsShownWhileTypingAndTypeAheadCounts) {
  keyPressed(pc, ordinaryKey('1'));  // typed before the prompt
  // Stands in for the script as the source of keys. It is asked for input only once the queued 1
  // has been used, so it can copy the row and cursor state in the middle of the prompt, then press
  // Enter to let the read finish.
  struct Peek final : Backend {
    std::string row;
    bool cursor = false;
    void poll(Pc&, PollReason) override {}
    void waitForInput(Pc& pc) override {
      row = consoleRow(pc, 0).substr(0, 6);
      cursor = pc.console.cursorVisible;
      keyPressed(pc, ordinaryKey('\r'));
    }
  } peek;
  pc.backend = &peek;
  EXPECT_EQ(readIntegerAnswer(pc, "Go? "), 1);
  EXPECT_EQ(peek.row, "Go? 1 ");
  EXPECT_TRUE(peek.cursor);
}

TEST_F(Console, AnEndedScriptLeavesTheCursorHidden) {
  // There is no Enter after these digits, so the read runs out of keys and leaves by exception;
  // the cursor must be hidden on that path too.
  script.type("12");
  EXPECT_THROW(readIntegerAnswer(pc, "> "), ProgramExit);
  EXPECT_FALSE(pc.console.cursorVisible);
  // With no backend no key can ever arrive, so the read must end the program with status 1 instead
  // of waiting.
  Pc alone{clock, nullptr};
  try {
    readIntegerAnswer(alone, "> ");
    ADD_FAILURE();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
}

}  // namespace
}  // namespace torvel
