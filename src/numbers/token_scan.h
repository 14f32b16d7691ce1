// The syntax of a number token, in one scanner: blanks, a sign, digits with
// a point perhaps among them, an exponent. Its two parts are taken apart so
// that the commonest token, a sign and digits with a point perhaps, is
// scanned and valued inline and only the rest goes on out of line. The
// scanner finds where the digits lie and the scale they take; what they
// are worth is for the reading paths to compute.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "power_of_ten.h"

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

// The value of eight digits' values, one a byte, the first in the lowest
// byte and the most significant. Each step joins neighbours in one
// product: pairs (10 a + b), then fours (100 a + b), then the eight
// (10^4 a + b). A product's bits past 64 fall only in the lane that the
// step's mask drops (in the last, above the 32 bits of the value).
inline std::uint64_t valueOfDigitBytes(std::uint64_t digits) {
  const std::uint64_t pairs = ((digits * (1 + (10u << 8))) >> 8) & 0x00FF'00FF'00FF'00FFu;
  const std::uint64_t fours = ((pairs * (1 + (100u << 16))) >> 16) & 0x0000'FFFF'0000'FFFFu;
  return (fours * (1 + (std::uint64_t{10'000} << 32))) >> 32;
}

// A word loaded from a text, its first byte in the lowest byte on any target.
inline std::uint64_t inReadingOrder(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(word);
  return word;
}

// The value of the eight digits at p, the first the most significant.
inline std::uint64_t valueOfEightDigits(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return valueOfDigitBytes(inReadingOrder(word) - 0x3030'3030'3030'3030u);
}

// The same, false where a byte of the eight is no digit. A byte b is a
// digit when neither b - 0x30 nor b + 0x46 reaches 0x80: b - 0x30 does from
// below 0x30 and from 0xB0, b + 0x46 from 0x3A to 0xB9. A borrow or a carry
// out of a byte comes only from one that is no digit, after the first of
// which the test has failed already, in either byte order.
inline bool eightDigitsAt(const std::uint8_t* p, std::uint64_t& value) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const std::uint64_t digits = word - 0x3030'3030'3030'3030u;
  if (((word + 0x4646'4646'4646'4646u) | digits) & 0x8080'8080'8080'8080u) return false;
  value = valueOfDigitBytes(inReadingOrder(digits));
  return true;
}

// How a run of digits is taken: byte by byte, the shortest way for the few
// digits of a common token, or eight bytes a step first, for a long text,
// whose digits one by one would be a chain of two steps each.
enum class DigitSteps { byByte, eightAtATime };

// A run of digits, each joining `integer` as its next digit (wrapping past
// 19 of them; eight at once wrap as eight one by one do).
template <DigitSteps steps>
[[gnu::always_inline]] inline const std::uint8_t* scanDigits(const std::uint8_t* at,
                                                             const std::uint8_t* end,
                                                             std::uint64_t& integer) {
  if constexpr (steps == DigitSteps::eightAtATime) {
    std::uint64_t eight;
    while (end - at >= 8 && eightDigitsAt(at, eight)) {
      integer = integer * 100'000'000 + eight;
      at += 8;
    }
  }
  // Each byte is read from where the run starts, not from its end, so that
  // no read waits for the text's length: only the test of the bytes left
  // does, and that is a branch. The first byte is tested before the loop,
  // which the run then enters straight, with no jump to its test.
  if (at == end) return at;
  unsigned digit = static_cast<unsigned>(*at) - '0';
  while (digit <= 9) {
    integer = integer * 10 + digit;
    if (++at == end) break;
    digit = static_cast<unsigned>(*at) - '0';
  }
  return at;
}

// The sign, the digits and the point: returns where they stop. The digits
// after the point are taken as `fractionSteps` says, those before as `steps`.
template <DigitSteps steps = DigitSteps::byByte, DigitSteps fractionSteps = steps>
[[gnu::always_inline]] inline const std::uint8_t* scanMantissa(const std::uint8_t* at,
                                                               const std::uint8_t* end,
                                                               MantissaScan& scan) {
  scan.negative = false;
  // Most numbers have no sign: their path falls through.
  if (at != end && (*at == '-' || *at == '+')) [[unlikely]]
    scan.negative = *at++ == '-';
  scan.digitsStart = at;
  std::uint64_t integer = 0;
  unsigned first;
  if (steps == DigitSteps::eightAtATime && end - at >= 2 && at[1] == '.' &&
      (first = static_cast<unsigned>(at[0]) - '0') <= 9) {
    // One digit before the point, as an exponent form has it: no word of
    // eight to try first.
    integer = first;
    ++at;
  } else {
    at = scanDigits<steps>(at, end, integer);
  }
  scan.digits = at - scan.digitsStart;
  scan.fractionDigits = 0;
  if (at != end && *at == '.') {
    const std::uint8_t* const fractionStart = ++at;
    at = scanDigits<fractionSteps>(at, end, integer);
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

// What follows a number's digits, to the end of the text: nothing, or an
// exponent, E or e, a sign perhaps and at least one digit. Sets the scale
// that it gives with `fractionDigits` digits after the point, held within
// the scaling limit; returns the first byte that does not fit (`end` where
// more was needed), or nullptr when all of them do, the scale then set.
inline const std::uint8_t* scanExponentTo(const std::uint8_t* at, const std::uint8_t* end,
                                          std::int64_t fractionDigits, std::int32_t& scale) {
  std::int64_t exponent = 0;
  if (at != end) {
    if (*at != 'E' && *at != 'e') return at;
    bool negativeExponent = false;
    if (++at != end && (*at == '-' || *at == '+')) negativeExponent = *at++ == '-';
    if (at == end) return at;
    // Read from where the digits start, as the digit runs are.
    do {
      const unsigned digit = static_cast<unsigned>(*at) - '0';
      if (digit > 9) return at;
      if (exponent < exponentCeiling) exponent = exponent * 10 + digit;
    } while (++at != end);
    if (negativeExponent) exponent = -exponent;
  }
  std::int64_t n = exponent - fractionDigits;
  // Held within the limit by one test, seldom met: two conditional moves
  // here would hold up every scale, and the power it looks up.
  if (static_cast<std::uint64_t>(n + scaleLimit) > 2 * std::uint64_t{scaleLimit}) [[unlikely]]
    n = n > 0 ? scaleLimit : -scaleLimit;
  scale = static_cast<std::int32_t>(n);
  return nullptr;
}

// What follows the digits of `mantissa`, scanned from `at`: sets the scale
// and the error position.
inline void scanExponent(const std::uint8_t* text, const std::uint8_t* at, const std::uint8_t* end,
                         const MantissaScan& mantissa, ExponentScan& scan) {
  scan.errorPosition = 0;
  scan.scale = 0;
  // Nothing past blanks and the sign is no number either.
  const std::uint8_t* const stop =
      mantissa.digitsStart == end ? end
                                  : scanExponentTo(at, end, mantissa.fractionDigits, scan.scale);
  if (stop != nullptr) scan.errorPosition = (stop - text) + 1;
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
