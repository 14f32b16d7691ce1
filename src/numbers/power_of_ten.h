// Scaling an extended value by a power of ten through three tables.
#pragma once

#include <cstdint>

#include "extended.h"
#include "power_tables.h"

namespace max3 {

// From this magnitude of n on the result is infinity (n > 0) or zero (n < 0),
// whatever the value.
inline constexpr std::int32_t scaleLimit = 5120;

// How a scale by 10^n is taken from the tables: by 10^(n mod 32) from the
// small table, then 10^(32 j) from the middle one, then 10^(512 j) from the
// large one, each step rounded; an index of 0 is a step not taken (the
// small table's 10^0 excepted, which multiplies exactly). For |n| below
// the scaling limit, 5120 = 512 * 10.
struct PowerSteps {
  bool divides;  // n < 0: each step divides
  std::uint32_t small;
  std::uint32_t middle;
  std::uint32_t large;
};

constexpr PowerSteps powerStepsOf(std::int32_t n) {
  const bool divides = n < 0;
  const auto magnitude = static_cast<std::uint32_t>(divides ? -n : n);
  return {divides, magnitude % 32, magnitude / 32 % 16, magnitude / 512};
}

// The walk through the tables, written once for both ways of scaling: each
// step not taken by 10^0 is `step(power, inverse)`, the table's power and its
// significand inverted to 128 bits, smallest first; a step that returns
// false ends the walk, which then returns false.
template <class Step>
bool walkPowerSteps(const PowerSteps& steps, Step step) {
  if (steps.small != 0 && !step(powers::small[steps.small], powers::smallInverse[steps.small]))
    return false;
  if (steps.middle != 0 && !step(powers::middle[steps.middle], powers::middleInverse[steps.middle]))
    return false;
  return steps.large == 0 || step(powers::large[steps.large], powers::largeInverse[steps.large]);
}

// x * 10^n (or x / 10^-n) through the steps above, beyond 31 places. A
// product beyond the extended range sets the overflow flag.
Extended scaleByPowerOfTenInSteps(Extended x, std::int32_t n, ArithmeticFlags& flags);

// 10^k for k from 0 to 31.
inline Extended smallPowerOfTen(std::uint32_t k) {
  return Extended::fromBits(powers::small[k]);
}

// Within 31 places a scale is one step, the common case, here inline.
inline Extended scaleByPowerOfTen(Extended x, std::int32_t n, ArithmeticFlags& flags) {
  if (n == 0) return x;
  if (n > 0 && n < 32) return multiply(x, smallPowerOfTen(static_cast<std::uint32_t>(n)), flags);
  if (n < 0 && n > -32) return divide(x, smallPowerOfTen(static_cast<std::uint32_t>(-n)), flags);
  return scaleByPowerOfTenInSteps(x, n, flags);
}

}  // namespace max3
