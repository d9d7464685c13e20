/*
 * Checks the key buffer, the wait for a key press and the mouse counters. Tests put keys and
 * motion in directly, and a scripted backend supplies further presses when the Pc waits.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/pc.h"
#include "tests/platform/test_support.h"

namespace torvel {
namespace {

using testing_support::KeyScript;

struct Input : ::testing::Test {
  VirtualClock clock;
  KeyScript script;
  Pc pc{clock, &script};
};

TEST_F(Input, KeysComeOutInOrderAndAFullBufferDropsNewOnes) {
  for (int i = 0; i < kKeyBufferSize + 3; ++i)
    keyPressed(pc, ordinaryKey(static_cast<uint8_t>('a' + i)));
  keyPressed(pc, KeyCode{});  // Shift alone: counted, no code
  // Dropped keys and the bare Shift still count: kKeyBufferSize + 3 + 1.
  EXPECT_EQ(pc.keys.pressCount, static_cast<uint32_t>(kKeyBufferSize + 4));
  for (int i = 0; i < kKeyBufferSize; ++i) EXPECT_TRUE(readKeyNoWait(pc).isChar('a' + i));
  EXPECT_TRUE(readKeyNoWait(pc).empty());
  keyPressed(pc, extendedKey(kScanUp));
  EXPECT_TRUE(readKeyNoWait(pc).isExtended(kScanUp));
}

TEST_F(Input, WaitForKeyPressEndsOnShiftAloneAndTakesNothing) {
  keyPressed(pc, ordinaryKey('a'));  // already waiting: does not end the wait
  script.presses.push_back(ordinaryKey('b'));
  script.presses.push_back(KeyCode{});
  waitForKeyPress(pc);
  // The b ends this wait but stays in the buffer behind the a; the bare Shift is left for the next
  // wait.
  EXPECT_EQ(script.waits, 1);
  EXPECT_TRUE(readKeyNoWait(pc).isChar('a'));
  EXPECT_TRUE(readKeyNoWait(pc).isChar('b'));

  waitForKeyPress(pc);  // Shift alone
  EXPECT_EQ(script.waits, 2);
  EXPECT_TRUE(readKeyNoWait(pc).empty());

  EXPECT_THROW(waitForKeyPress(pc), ProgramExit);  // the script is used up
  Pc alone{clock, nullptr};
  EXPECT_THROW(waitForKeyPress(alone), ProgramExit);
}

TEST_F(Input, MouseReadingTakesAndClearsBothCounters) {
  addMouseMotion(pc, 5, -3);
  addMouseMotion(pc, 32767, 0);  // the counter wraps at 16 bits
  const MouseMotion first = readMouseMotion(pc);
  // 5 + 32767 = 32772, which as a signed 16-bit value is 32772 - 65536 = -32764.
  EXPECT_EQ(first.horizontal, -32764);
  EXPECT_EQ(first.vertical, -3);
  const MouseMotion second = readMouseMotion(pc);
  EXPECT_EQ(second.horizontal, 0);
  EXPECT_EQ(second.vertical, 0);

  pc.mouse.present = false;
  addMouseMotion(pc, 9, 9);
  EXPECT_EQ(readMouseMotion(pc).horizontal, 0);
}

}  // namespace
}  // namespace torvel
