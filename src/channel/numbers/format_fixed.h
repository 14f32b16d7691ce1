// The text of a real number in a right-aligned fixed-point field: the
// writing stage, apart from any channel.
#pragma once

#include <cstdint>

#include "channel/numbers/extended.h"
#include "channel/numbers/short_text.h"

namespace max3 {

inline constexpr std::int32_t maxFieldWidth = 255;
inline constexpr std::int32_t maxDecimals = 216;
inline constexpr std::int32_t generatedDigits = 18;

struct DecimalParts {
  Extended mantissa;  // 0, or 1 <= mantissa < 16
  std::int32_t exponent = 0;
};
// x = mantissa * 10^exponent, up to the rounding of the scaling steps; x >= 0.
DecimalParts normalizeDecimal(Extended x);

// Digits D[0] .. D[count]: D[0] the carry slot, D[1] the units digit of m,
// D[1 + j] its j-th decimal; zeros after D[18]. At most 1 + 36 + 216 digits.
struct DigitString {
  char digit[256];
};
// m in [0, 16), count >= 1: m rounded to 17 decimals, then half up at D[count].
void generateDigits(Extended m, std::int32_t count, DigitString& digits);

// The field's text: fixed form, or the exponent form for negative decimals
// and for magnitudes whose decimal exponent passes 35. Any width and any
// decimals are taken; the arithmetic stays in range, so nothing is raised.
ShortText formatFixed(Extended x, std::int32_t width, std::int32_t decimals);

}  // namespace max3
