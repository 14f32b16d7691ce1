#include "numbers/integer_steps.h"

namespace max3 {

bool scaleInIntegersInSteps(Unpacked& x, std::int32_t n) {
  if (n >= scaleLimit || n <= -scaleLimit) return false;
  if (x.significand == 0) return true;
  const PowerSteps steps = powerStepsOf(n);
  const auto apply = [&steps, &x](const ExtendedBits& power, const Words& inverse) {
    x = steps.divides ? divideByTablePower(x, power, inverse)
                      : multiplyInIntegers(x, unpackedPower(power));
    return inNormalRange(x);
  };
  // A step by 10^0 would leave x as it is.
  if (steps.small != 0 && !apply(powers::small[steps.small], powers::smallInverse[steps.small]))
    return false;
  if (steps.middle != 0 &&
      !apply(powers::middle[steps.middle], powers::middleInverse[steps.middle]))
    return false;
  return steps.large == 0 || apply(powers::large[steps.large], powers::largeInverse[steps.large]);
}

}  // namespace max3
