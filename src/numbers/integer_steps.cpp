#include "numbers/integer_steps.h"

namespace max3 {

Unpacked scaledInIntegersInSteps(Unpacked x, std::int32_t n) {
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
