// A desktop's or a page's mouse as the PC's mouse driver: raw motion scaled
// to mickeys.
#pragma once

#include <cstdint>

namespace torvel::view {

// Mickeys per raw count of motion: the default and the largest a person may
// set. A PC mouse reported about 200 counts per inch, a modern one 800 to 1600.
constexpr double kDefaultMouseSensitivity = 0.25;
constexpr double kMaxMouseSensitivity = 64.0;

// Motion in the first moments after the mouse is taken is the jump of the
// pointer into the window or page, not the user's: it is dropped.
constexpr uint64_t kCaptureSettleNanoseconds = 50'000'000;

// Scales raw motion by the sensitivity (mickeys per raw count), carrying the
// fractions to the next motion so that slow movements are not lost.
class MickeyScaler {
 public:
  void scale(int32_t dx, int32_t dy, double sensitivity, int32_t& mickeysX, int32_t& mickeysY);
  void reset() { carryX_ = carryY_ = 0.0; }

 private:
  double carryX_ = 0.0;
  double carryY_ = 0.0;
};

}  // namespace torvel::view
