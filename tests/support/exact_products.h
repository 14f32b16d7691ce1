// Which products w * 10^n the extended steps hold exactly, told apart from
// the numbers' own bounds: w * 10^n = w * 5^n * 2^n is exact while w * 5^n
// stays below 2^64, as the compiler's overflow check finds it.
#pragma once

#include <cstdint>

namespace max3::testing {

inline bool exactInTheSteps(std::uint64_t w, std::int32_t n) {
  std::uint64_t product = w;
  for (std::int32_t i = 0; i < n; ++i) {
    if (__builtin_mul_overflow(product, std::uint64_t{5}, &product)) return false;
  }
  return true;
}

// The largest w below 2^53 whose product by 10^n the steps hold exactly.
inline std::uint64_t largestExactProduct(std::int32_t n) {
  std::uint64_t low = 1;
  std::uint64_t high = (std::uint64_t{1} << 53) - 1;
  if (exactInTheSteps(high, n)) return high;
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    (exactInTheSteps(middle, n) ? low : high) = middle;
  }
  return low;
}

}  // namespace max3::testing
