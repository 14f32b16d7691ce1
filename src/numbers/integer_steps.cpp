#include "numbers/integer_steps.h"

namespace max3 {

bool scaleInIntegersInSteps(Unpacked& x, std::int32_t n) {
  if (n >= scaleLimit || n <= -scaleLimit) return false;
  if (x.significand == 0) return true;
  const PowerSteps steps = powerStepsOf(n);
  // A step by 10^0 would leave x as it is.
  return walkPowerSteps(steps, [&steps, &x](const ExtendedBits& power, const Words& inverse) {
    x = steps.divides ? divideByTablePower(x, power, inverse)
                      : multiplyInIntegers(x, unpackedPower(power));
    return inNormalRange(x);
  });
}

}  // namespace max3
