// Scaling an extended value by a power of ten through three tables.
#pragma once

#include <cstdint>

#include "channel/extended.h"
#include "channel/power_tables.h"

namespace max3 {

// From this magnitude of n on the result is infinity (n > 0) or zero (n < 0),
// whatever the value.
inline constexpr std::int32_t scaleLimit = 5120;

// x * 10^n (or x / 10^-n), one rounding per table step, in the order small,
// middle, large powers. A product beyond the extended range sets the
// overflow flag.
Extended scaleByPowerOfTenFar(Extended x, std::int32_t n, ArithmeticFlags& flags);

// Within 31 places a scale is one step, the common case, here inline.
inline Extended scaleByPowerOfTen(Extended x, std::int32_t n, ArithmeticFlags& flags) {
  if (n == 0) return x;
  if (n > 0 && n < 32) return multiply(x, Extended::fromBits(powers::small[n]), flags);
  if (n < 0 && n > -32) return divide(x, Extended::fromBits(powers::small[-n]), flags);
  return scaleByPowerOfTenFar(x, n, flags);
}

}  // namespace max3
