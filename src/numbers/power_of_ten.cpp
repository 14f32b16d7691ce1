#include "power_of_ten.h"

namespace max3 {

Extended scaleByPowerOfTenInSteps(Extended x, std::int32_t n, ArithmeticFlags& flags) {
  if (n == 0) return x;
  if (n >= scaleLimit) return Extended::infinity();
  if (n <= -scaleLimit) return Extended();
  const PowerSteps steps = powerStepsOf(n);
  auto apply = [&steps, &flags](Extended value, const ExtendedBits& power) {
    const Extended factor = Extended::fromBits(power);
    return steps.divides ? divide(value, factor, flags) : multiply(value, factor, flags);
  };
  // The small step is taken even for 10^0: it leaves a number as it is, and
  // meets a refused operand as every step does.
  if (steps.small == 0) x = apply(x, powers::small[0]);
  walkPowerSteps(steps, [&x, &apply](const ExtendedBits& power, const Words&) {
    x = apply(x, power);
    return true;
  });
  return x;
}

}  // namespace max3
