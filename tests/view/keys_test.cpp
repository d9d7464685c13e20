/*
 * Feeds a key queue hand-made nanosecond times instead of a clock: presses and due repeats go in,
 * and draining it takes them out in order. Each check therefore counts only what arrived since the
 * last drain.
 */
#include "platform/view/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvel::view {
namespace {

constexpr uint64_t kMs = 1'000'000;

std::vector<KeyCode> takeAll(KeyPresses& p) {
  KeyCode out[64];
  int n = p.take(out, 64);
  return std::vector<KeyCode>(out, out + n);
}

TEST(KeyPresses, TheHeldKeyRepeatsUntilItGoesUp) {
  KeyPresses p;
  p.press(extendedKey(kScanUp));
  p.hold(1, extendedKey(kScanUp), 0);
  // The single code here is the press itself; holding adds nothing before the delay is over.
  p.repeatUntil(249 * kMs);
  EXPECT_EQ(takeAll(p).size(), 1u);
  // After the delay, 30 a second: at 250 ms the first, then every 33.3 ms.
  p.repeatUntil(250 * kMs);
  EXPECT_EQ(takeAll(p).size(), 1u);
  p.repeatUntil(350 * kMs);
  // Repeats fall due at about 283.3, 316.7 and 350 ms, so the end time counts as reached.
  EXPECT_EQ(takeAll(p), std::vector<KeyCode>(3, extendedKey(kScanUp)));
  // Another key going up leaves the repeat running; its own stops it.
  p.release(2);
  p.repeatUntil(400 * kMs);
  EXPECT_EQ(takeAll(p).size(), 1u);
  p.release(1);
  p.repeatUntil(2000 * kMs);
  EXPECT_TRUE(takeAll(p).empty());
}

TEST(KeyPresses, TakeMovesAtMostTheCapacityInOrder) {
  KeyPresses p;
  for (uint8_t c = 'a'; c < 'a' + 5; ++c) p.press(ordinaryKey(c));
  KeyCode out[3];
  ASSERT_EQ(p.take(out, 3), 3);
  EXPECT_EQ(out[2], ordinaryKey('c'));
  EXPECT_EQ(p.count(), 2);
  EXPECT_EQ(takeAll(p), (std::vector<KeyCode>{ordinaryKey('d'), ordinaryKey('e')}));
}

TEST(KeyPresses, AStalledPageGetsAtMostABufferfulOfRepeats) {
  KeyPresses p;
  p.hold(7, ordinaryKey('x'), 0);
  p.repeatUntil(60'000 * kMs);
  // A minute at 30 a second is nearly 1,800 repeats; those beyond the buffer are dropped.
  EXPECT_EQ(takeAll(p).size(), size_t(kKeyBufferSize));
  p.releaseAll();
  p.repeatUntil(61'000 * kMs);
  EXPECT_TRUE(takeAll(p).empty());
}

}  // namespace
}  // namespace torvel::view
