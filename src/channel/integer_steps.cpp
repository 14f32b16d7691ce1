/*
 * Scales an unpacked value by a power of ten in up to three table steps, giving up when one leaves
 * the normal exponent range.
 */
#include "channel/integer_steps.h"

#include "channel/power_of_ten.h"

namespace max3 {

namespace integer_steps {

bool scaleFar(Unpacked& x, std::int32_t n) {
  if (n >= scaleLimit || n <= -scaleLimit) return false;
  if (x.significand == 0) return true;
  const bool divided = n < 0;
  const auto magnitude = static_cast<std::uint32_t>(divided ? -n : n);
  const auto apply = [divided, &x](ExtendedBits power, std::uint64_t reciprocal) {
    // Stored before the range check, so after a false return x holds a partly scaled value.
    x = divided ? divide(x, factor(power), reciprocal) : multiply(x, factor(power));
    return x.exponent >= smallestNormalExponent && x.exponent <= largestNormalExponent;
  };
  // For n = -700, 700 = 28 + 5 * 32 + 1 * 512: divides by small[28], middle[5], large[1].
  const std::uint32_t small = magnitude % 32;
  if (!apply(powers::small[small], powers::smallReciprocal[small])) return false;
  const std::uint32_t q = magnitude / 32;
  if (q % 16 != 0 && !apply(powers::middle[q % 16], powers::middleReciprocal[q % 16])) return false;
  const std::uint32_t r = q / 16;
  return r == 0 || apply(powers::large[r], powers::largeReciprocal[r]);
}

}  // namespace integer_steps

}  // namespace max3
