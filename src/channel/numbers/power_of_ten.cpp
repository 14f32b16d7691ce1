/*
 * Scales by powers of ten beyond the inline range, splitting the exponent's magnitude into a part
 * below 32, a multiple of 32 and a multiple of 512, each applied as one rounded multiplication or
 * division.
 */
#include "channel/numbers/power_of_ten.h"

namespace max3 {

Extended scaleByPowerOfTenFar(Extended x, std::int32_t n, ArithmeticFlags& flags) {
  if (n == 0) return x;
  if (n >= scaleLimit) return Extended::infinity();
  if (n <= -scaleLimit) return Extended();
  const bool divided = n < 0;
  const std::uint32_t magnitude = static_cast<std::uint32_t>(divided ? -n : n);
  auto apply = [divided, &flags](Extended value, ExtendedBits power) {
    const Extended factor = Extended::fromBits(power);
    return divided ? divide(value, factor, flags) : multiply(value, factor, flags);
  };
  // For n = 1000 the indexes are 8, 15 and 1: 10^8, 10^480, then 10^512.
  x = apply(x, powers::small[magnitude % 32]);
  const std::uint32_t q = magnitude / 32;
  if (q == 0) return x;
  if (q % 16 != 0) x = apply(x, powers::middle[q % 16]);
  const std::uint32_t r = q / 16;
  if (r == 0) return x;
  return apply(x, powers::large[r]);
}

}  // namespace max3
