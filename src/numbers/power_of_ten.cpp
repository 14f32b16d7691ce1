#include "numbers/power_of_ten.h"

namespace max3 {

Extended scaleByPowerOfTenInSteps(Extended x, std::int32_t n, ArithmeticFlags& flags) {
  if (n == 0) return x;
  if (n >= scaleLimit) return Extended::infinity();
  if (n <= -scaleLimit) return Extended();
  const PowerSteps steps = powerStepsOf(n);
  auto apply = [&steps, &flags](Extended value, ExtendedBits power) {
    const Extended factor = Extended::fromBits(power);
    return steps.divides ? divide(value, factor, flags) : multiply(value, factor, flags);
  };
  // The small step is taken even for 10^0, which leaves any value as it is.
  x = apply(x, powers::small[steps.small]);
  if (steps.middle != 0) x = apply(x, powers::middle[steps.middle]);
  if (steps.large != 0) x = apply(x, powers::large[steps.large]);
  return x;
}

}  // namespace max3
