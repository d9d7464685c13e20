#include "platform/view/mouse.h"

#include <cmath>

namespace torvel::view {

namespace {

int32_t scaleAxis(int32_t raw, double sensitivity, double& carry) {
  double total = carry + double(raw) * sensitivity;
  double whole = std::trunc(total);
  // Far beyond what a 16-bit counter can hold; the counters wrap anyway.
  constexpr double kLimit = 1'000'000'000.0;
  if (!(whole > -kLimit)) whole = -kLimit;  // also NaN
  if (whole > kLimit) whole = kLimit;
  carry = total - whole;
  if (!(std::fabs(carry) < 1.0)) carry = 0.0;
  return static_cast<int32_t>(whole);
}

}  // namespace

void MickeyScaler::scale(int32_t dx, int32_t dy, double sensitivity, int32_t& mickeysX,
                         int32_t& mickeysY) {
  mickeysX = scaleAxis(dx, sensitivity, carryX_);
  mickeysY = scaleAxis(dy, sensitivity, carryY_);
}

}  // namespace torvel::view
