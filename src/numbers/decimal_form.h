// The decimal form of a magnitude, m * 10^exponent with m in [1, 16) or 0,
// held as m * 10^17 rounded to an integer, from which the digits come: the
// first stage of writing a field, computed once and passed on to the layout.
#pragma once

#include <cstdint>

#include "decimal_digits.h"
#include "extended.h"
#include "integer_steps.h"
#include "path_probe.h"

namespace max3 {

struct DecimalParts {
  Extended mantissa;  // 0, or 1 <= mantissa < 16
  std::int32_t exponent = 0;
};
// x = mantissa * 10^exponent, up to the rounding of the scaling steps; x >= 0.
DecimalParts normalizeDecimal(Extended x);

// m in [0, 16), count >= 1: m rounded to 17 decimals, then half up at D[count].
void generateDigits(Extended m, std::int32_t count, DigitString& digits);

struct DecimalForm {
  // m * 10^17, rounded to the extended format, then to an integer, to
  // nearest, ties to even: D[0] .. D[18] as one integer, below 16 * 10^17.
  std::uint64_t mantissa = 0;
  std::int32_t exponent = 0;
};

namespace decimal_form {

// floor(e * log10(2)) for a binary exponent e, as e * 19728 / 65536
// (19728 = floor(log10(2) * 65536)), the arithmetic shift rounding towards
// minus infinity: 0 exactly for e from 0 to 3.
inline constexpr std::int32_t decimalStepFor(std::int32_t binaryExponent) {
  return (binaryExponent * 19728) >> 16;
}

// Divides the value by 10^k for k the decimal step of its binary exponent,
// and again, until the step is 0: the value is then in [1, 16), or zero.
// The value's own arithmetic is given by `Steps`; false where a step could
// not be taken in it.
template <class Value, class Steps>
bool normalizeInSteps(Value& m, std::int32_t& exponent, Steps steps) {
  while (!steps.isZero(m)) {
    const std::int32_t k = decimalStepFor(steps.binaryExponent(m));
    if (k == 0) break;
    exponent += k;
    if (!steps.scaleDown(m, k)) return false;
  }
  return true;
}

// In integers, while each step stays in the normal range.
struct IntegerSteps {
  static bool isZero(const Unpacked& m) { return m.significand == 0; }
  static std::int32_t binaryExponent(const Unpacked& m) { return m.exponent; }
  static bool scaleDown(Unpacked& m, std::int32_t k) { return scaleInIntegers(m, -k); }
};

// Below 10 the fixed form takes the value as it is.
inline bool belowTen(Unpacked m) {
  return m.exponent < 3 || (m.exponent == 3 && m.significand < 0xA000000000000000u);
}

// An integer v from 16 to below 10^17: its decimal form exactly, with no
// step taken. The steps would divide v by 10^k, k the decimal step of its
// binary exponent, then by 10 where that leaves 16 or more (it leaves less
// than 20), and multiply by 10^17: each correctly rounded to 64 bits and
// every power exact, so the product, below 16 * 10^17 < 2^61, errs by less
// than 3 * 2^-64 of it, under 0.3. Its integer is then the exact one,
// v * 10^(17 - k), k at most 16. False for any other value.
inline bool ofAnInteger(Unpacked m, DecimalForm& form) {
  if (m.exponent < 4 || m.exponent > 56) return false;
  if ((m.significand << (m.exponent + 1)) != 0) return false;  // a fraction
  const std::uint64_t v = m.significand >> (63 - m.exponent);
  if (v >= tenToThe17) return false;
  std::int32_t k = decimalStepFor(m.exponent);
  if (v >= 16 * powersOfTenU64[k]) ++k;
  form = {v * powersOfTenU64[17 - k], k};
  return true;
}

// In integers, for a zero or a normal value; false for any other encoding
// or where a scaling step would leave the normal range.
inline bool inIntegers(ExtendedBits bits, bool normalized, DecimalForm& form) {
  Unpacked m;
  if (!soft::unpackNormal(bits, m)) return false;
  if (ofAnInteger(m, form)) {
    notePath(NumberPath::decimalOfAnInteger);
    return true;
  }
  std::int32_t exponent = 0;
  if ((normalized || !belowTen(m)) && !normalizeInSteps(m, exponent, IntegerSteps{})) return false;
  form = {roundTimesTenTo17(m), exponent};
  notePath(NumberPath::decimalInIntegers);
  return true;
}

// In the arithmetic, for every finite value.
DecimalForm inArithmetic(Extended x, bool normalized);

}  // namespace decimal_form

// The decimal form of |x|, for any finite x: normalized, or, when that is
// not asked for, only from 10 on (below 10, m is the magnitude itself and
// the exponent 0). In integers where x is a zero or a normal value and every
// scaling step stays in the normal range (an integer of up to 17 digits
// exactly), else in the arithmetic.
inline DecimalForm decimalFormOf(Extended x, bool normalized) {
  DecimalForm form;
  if (decimal_form::inIntegers(x.bits(), normalized, form)) return form;
  return decimal_form::inArithmetic(x, normalized);
}

}  // namespace max3
