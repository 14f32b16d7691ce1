// The syntax of a number token, in one scanner: blanks, a sign, digits with
// a point perhaps among them, an exponent. Its two parts are taken apart so
// that the commonest token, a sign and digits with a point perhaps, is
// scanned and valued inline and only the rest goes on out of line. The
// scanner finds where the digits lie and the scale they take; what they
// are worth is for the reading paths to compute.
#pragma once

#include <cstdint>

#include "numbers/power_of_ten.h"

namespace max3 {

// The two parts are two records, so that the commonest token's path holds
// only the first, all of it set, and nothing half-filled is ever copied.
// The defaults' stores are dead where a scan sets each member, and the
// commonest token's path keeps its scan in registers.
//
// The sign, the digits and the point.
struct MantissaScan {
  const std::uint8_t* digitsStart = nullptr;  // past blanks and the sign
  const std::uint8_t* digitsStop = nullptr;   // past the digits, the point among them
  std::uint64_t integer = 0;                  // the digits' value, wrapped past 19 of them
  std::int64_t digits = 0;                    // the point not counted; a text may pass 2^31
  std::int64_t fractionDigits = 0;
  bool negative = false;
};

// What follows the digits.
struct ExponentScan {
  // The exponent less the fraction digits, held within the scaling limit,
  // beyond which the result is infinity or zero whatever the digits.
  std::int32_t scale = 0;
  // 0 when the whole text is a number; otherwise the 1-based position of
  // the first byte that does not fit, or length + 1 where more was needed.
  std::int64_t errorPosition = 0;
};

// The whole token.
struct TokenScan : MantissaScan, ExponentScan {};

inline bool isDigitByte(std::uint8_t c) {
  return static_cast<unsigned>(c) - '0' <= 9;
}

// A run of digits, each joining `integer` as its next digit (wrapping past
// 19 of them).
[[gnu::always_inline]] inline const std::uint8_t* scanDigits(const std::uint8_t* at,
                                                             const std::uint8_t* end,
                                                             std::uint64_t& integer) {
  unsigned digit;
  while (at != end && (digit = static_cast<unsigned>(*at) - '0') <= 9) {
    integer = integer * 10 + digit;
    ++at;
  }
  return at;
}

// The sign, the digits and the point: returns where they stop.
[[gnu::always_inline]] inline const std::uint8_t* scanMantissa(const std::uint8_t* at,
                                                               const std::uint8_t* end,
                                                               MantissaScan& scan) {
  scan.negative = false;
  if (at != end && (*at == '-' || *at == '+')) scan.negative = *at++ == '-';
  scan.digitsStart = at;
  std::uint64_t integer = 0;
  at = scanDigits(at, end, integer);
  scan.digits = at - scan.digitsStart;
  scan.fractionDigits = 0;
  if (at != end && *at == '.') {
    const std::uint8_t* const fractionStart = ++at;
    at = scanDigits(at, end, integer);
    scan.fractionDigits = at - fractionStart;
    scan.digits += scan.fractionDigits;
  }
  scan.integer = integer;
  scan.digitsStop = at;
  return at;
}

// Exponent digits beyond this no longer change the outcome: a text holds
// fewer than 2^32 fraction digits, so the scale is then past the limit
// either way. Holding the exponent here keeps it from overflowing.
inline constexpr std::int64_t exponentCeiling = 100'000'000'000'000'000;

// What follows the digits: nothing, or an exponent, E or e, a sign perhaps
// and at least one digit; anything else is an error at its byte. Sets the
// scale and the error position.
inline void scanExponent(const std::uint8_t* text, const std::uint8_t* at, const std::uint8_t* end,
                         const MantissaScan& mantissa, ExponentScan& scan) {
  const auto failAt = [text, &scan](const std::uint8_t* where) {
    scan.errorPosition = (where - text) + 1;
  };
  scan.errorPosition = 0;
  scan.scale = 0;
  if (mantissa.digitsStart == end) return failAt(end);  // nothing past blanks and the sign
  std::int64_t exponent = 0;
  if (at != end) {
    if (*at != 'E' && *at != 'e') return failAt(at);
    bool negativeExponent = false;
    if (++at != end && (*at == '-' || *at == '+')) negativeExponent = *at++ == '-';
    if (at == end) return failAt(at);
    do {
      if (!isDigitByte(*at)) return failAt(at);
      if (exponent < exponentCeiling) exponent = exponent * 10 + (*at - '0');
    } while (++at != end);
    if (negativeExponent) exponent = -exponent;
  }
  std::int64_t n = exponent - mantissa.fractionDigits;
  if (n > scaleLimit) n = scaleLimit;
  if (n < -scaleLimit) n = -scaleLimit;
  scan.scale = static_cast<std::int32_t>(n);
}

// The whole scan of a text; blanks before the sign are skipped.
inline TokenScan scanToken(const std::uint8_t* text, std::uint32_t length) {
  const std::uint8_t* const end = text + length;
  const std::uint8_t* at = text;
  while (at != end && *at == ' ')
    ++at;
  TokenScan scan;
  at = scanMantissa(at, end, scan);
  scanExponent(text, at, end, scan, scan);
  return scan;
}

}  // namespace max3
