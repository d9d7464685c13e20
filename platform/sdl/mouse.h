// The window's mouse as the PC's mouse driver: raw motion scaled to mickeys.
#pragma once

#include <cstdint>

namespace torvel::sdl {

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

}  // namespace torvel::sdl
