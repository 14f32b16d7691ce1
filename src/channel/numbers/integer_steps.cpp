/*
 * Scales by a power of ten in at most three rounded table steps, stopping at the first whose
 * result leaves the normal range.
 */
#include "channel/numbers/integer_steps.h"

#include "channel/numbers/power_of_ten.h"

namespace max3 {

namespace integer_steps {

bool scaleFar(Unpacked& x, std::int32_t n) {
  // Tested before the negation and the table lookups, so it bounds both.
  if (n >= scaleLimit || n <= -scaleLimit) return false;
  if (x.significand == 0) return true;
  const bool divided = n < 0;
  const auto magnitude = static_cast<std::uint32_t>(divided ? -n : n);
  const auto apply = [divided, &x](ExtendedBits power, Words inverse, std::uint64_t reciprocal) {
    x = divided ? divideByPower(x, power, inverse, reciprocal) : multiply(x, factor(power));
    return x.exponent >= smallestNormalExponent && x.exponent <= largestNormalExponent;
  };
  // A step by 10^0 would leave x as it is.
  const std::uint32_t small = magnitude % 32;
  // Each step rounds, so the order small, middle, large is part of the result.
  if (small != 0 &&
      !apply(powers::small[small], powers::smallInverse[small], powers::smallReciprocal[small]))
    return false;
  const std::uint32_t q = magnitude / 32 % 16;
  if (q != 0 && !apply(powers::middle[q], powers::middleInverse[q], powers::middleReciprocal[q]))
    return false;
  // For n = 1000: small 8, q 15, r 1, as 8 + 15 * 32 + 512.
  const std::uint32_t r = magnitude / 512;
  return r == 0 || apply(powers::large[r], powers::largeInverse[r], powers::largeReciprocal[r]);
}

}  // namespace integer_steps

}  // namespace max3
