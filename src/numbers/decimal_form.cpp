#include "decimal_form.h"

#include "power_of_ten.h"

namespace max3 {
namespace {

// In the arithmetic. Formatting stays within the extended range (a scale of
// at most 4951 places), so its flags are never set.
struct ArithmeticSteps {
  static bool isZero(const Extended& m) { return m.isZero(); }
  // A denormal, with biased exponent 0, counts as 2^-16383.
  static std::int32_t binaryExponent(const Extended& m) {
    return m.biasedExponent() - Extended::exponentBias;
  }
  static bool scaleDown(Extended& m, std::int32_t k) {
    ArithmeticFlags unused = 0;
    m = scaleByPowerOfTen(m, -k, unused);
    return true;
  }
};

// m * 10^17 rounded in the arithmetic, then to an integer.
std::uint64_t scaledMantissa(Extended m) {
  ArithmeticFlags unused = 0;
  return multiply(m, Extended::fromInteger(tenToThe17), unused).roundedToUnsigned();
}

}  // namespace

DecimalParts normalizeDecimal(Extended x) {
  DecimalParts parts{x, 0};
  decimal_form::normalizeInSteps(parts.mantissa, parts.exponent, ArithmeticSteps{});
  return parts;
}

void generateDigits(Extended m, std::int32_t count, DigitString& digits) {
  const std::uint64_t v = scaledMantissa(m);
  writeDigitsUpTo(digitsUpTo(v, count), count, digits);
}

namespace decimal_form {

DecimalForm inArithmetic(Extended x, bool normalized) {
  notePath(NumberPath::decimalInArithmetic);
  const Extended a = x.magnitude();
  DecimalParts parts{a, 0};
  if (normalized || a >= Extended::fromInteger(10)) parts = normalizeDecimal(a);
  return {scaledMantissa(parts.mantissa), parts.exponent};
}

}  // namespace decimal_form
}  // namespace max3
