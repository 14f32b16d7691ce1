#include "integer_steps.h"

namespace max3 {

Unpacked scaledInIntegersInSteps(Unpacked x, std::int32_t n) {
  // Two steps, the commonest beyond one, straight: by 10^(|n| mod 32), then
  // by 10^(32 j). Each takes x the same way by ten or more and no rounding
  // undoes it, so a first result outside the normal range leaves the second
  // outside it too: only the last needs the caller's test.
  if (n >= 32 && n < 512) {
    const auto small = static_cast<std::uint32_t>(n) % 32;
    if (small != 0) x = multiplyInIntegers(x, unpackedPower(powers::small[small]));
    return multiplyInIntegers(x, unpackedPower(powers::middle[static_cast<std::uint32_t>(n) / 32]));
  }
  if (n <= -32 && n > -512) {
    const auto magnitude = static_cast<std::uint32_t>(-n);
    const std::uint32_t small = magnitude % 32;
    const std::uint32_t middle = magnitude / 32;
    if (small != 0) x = divideBySmallPower(x, small);
    return divideByTablePower(x, powers::middle[middle], powers::middleInverse[middle]);
  }
  if (n >= scaleLimit || n <= -scaleLimit) return leftTheNormalRange;
  if (x.significand == 0) return x;
  const PowerSteps steps = powerStepsOf(n);
  // A step by 10^0 would leave x as it is; a walk that ends early leaves x
  // where its last step took it, outside the normal range.
  walkPowerSteps(steps, [&steps, &x](const ExtendedBits& power, const Words& inverse) {
    x = steps.divides ? divideByTablePower(x, power, inverse)
                      : multiplyInIntegers(x, unpackedPower(power));
    return inNormalRange(x);
  });
  return x;
}

}  // namespace max3
