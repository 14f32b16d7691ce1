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
    x = divided ? divide(x, factor(power), reciprocal) : multiply(x, factor(power));
    return x.exponent >= smallestNormalExponent && x.exponent <= largestNormalExponent;
  };
  const std::uint32_t small = magnitude % 32;
  if (!apply(powers::small[small], powers::smallReciprocal[small])) return false;
  const std::uint32_t q = magnitude / 32;
  if (q % 16 != 0 && !apply(powers::middle[q % 16], powers::middleReciprocal[q % 16])) return false;
  const std::uint32_t r = q / 16;
  return r == 0 || apply(powers::large[r], powers::largeReciprocal[r]);
}

}  // namespace integer_steps

std::uint64_t timesTenToTheSeventeenRounded(Unpacked x) {
  // Below 2^-64 the product is below one half, however it rounds.
  if (x.significand == 0 || x.exponent < -64) return 0;
  const Unpacked product = integer_steps::multiply(x, integer_steps::factor(powers::small[17]));
  // The product is below 2^61, so at least 3 of its bits are a fraction.
  const int shift = 63 - product.exponent;
  if (shift >= 64) {
    // Below 1: 1 above one half, else 0 (one half is a tie, to even).
    return shift == 64 && product.significand > integer_steps::topBit ? 1 : 0;
  }
  const std::uint64_t kept = product.significand >> shift;
  const std::uint64_t dropped = product.significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return kept + (dropped > half || (dropped == half && (kept & 1) != 0) ? 1 : 0);
}

}  // namespace max3
