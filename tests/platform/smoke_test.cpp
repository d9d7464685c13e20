/*
 * Checks that a virtual clock starts at zero and that advancing 1.5 s gives exactly 1500000000 ns.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/pc.h"

namespace torvel {
namespace {

TEST(VirtualClock, MovesOnlyWhenAdvanced) {
  VirtualClock clock;
  EXPECT_EQ(clock.nowNanoseconds(), 0u);
  clock.advanceSeconds(1.5);
  EXPECT_EQ(clock.nowNanoseconds(), 1500000000u);
}

}  // namespace
}  // namespace torvel
