// Scaling an extended value by a power of ten through three tables.
#pragma once

#include <cstdint>

#include "channel/numbers/extended.h"
#include "channel/numbers/power_tables.h"

namespace max3 {

// From this magnitude of n on the result is infinity (n > 0) or zero (n < 0),
// whatever the value.
inline constexpr std::int32_t scaleLimit = 5120;

// x * 10^n (or x / 10^-n), one rounding per table step, in the order small,
// middle, large powers. A product beyond the extended range sets the
// overflow flag.
Extended scaleByPowerOfTenFar(Extended x, std::int32_t n, ArithmeticFlags& flags);

// 10^k for k from 0 to 31; on the x87 unit straight from a table it loads.
inline Extended smallPowerOfTen(std::int32_t k) {
#if MAX3_SOFT_EXTENDED
  return Extended::fromBits(powers::small[k]);
#else
  return Extended::fromLongDouble(powers::smallNative[k]);
#endif
}

// Within 31 places a scale is one step, the common case, here inline.
inline Extended scaleByPowerOfTen(Extended x, std::int32_t n, ArithmeticFlags& flags) {
  if (n == 0) return x;
  if (n > 0 && n < 32) return multiply(x, smallPowerOfTen(n), flags);
  if (n < 0 && n > -32) return divide(x, smallPowerOfTen(-n), flags);
  return scaleByPowerOfTenFar(x, n, flags);
}

}  // namespace max3
