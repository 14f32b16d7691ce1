// Digit generation: the digits D[0] .. D[count] of a decimal form's
// mantissa as integers and as bytes, from the mantissa times 10^17 rounded
// to an integer. D[0] is the carry slot, D[1] the units digit, D[1 + j] the
// j-th decimal; D[1] .. D[18] come from the value, later ones are zeros.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wide_integer.h"

namespace max3 {

// Digits generated from a value, D[1] .. D[18].
inline constexpr std::int32_t generatedDigits = 18;

inline constexpr std::uint64_t tenToThe8 = 100'000'000u;
inline constexpr std::uint64_t tenToThe17 = 100'000'000'000'000'000u;
inline constexpr std::uint64_t tenToThe18 = 1'000'000'000'000'000'000u;

inline constexpr std::uint64_t powersOfTenU64[19] = {1,
                                                     10,
                                                     100,
                                                     1'000,
                                                     10'000,
                                                     100'000,
                                                     1'000'000,
                                                     10'000'000,
                                                     100'000'000,
                                                     1'000'000'000,
                                                     10'000'000'000,
                                                     100'000'000'000,
                                                     1'000'000'000'000,
                                                     10'000'000'000'000,
                                                     100'000'000'000'000,
                                                     1'000'000'000'000'000,
                                                     10'000'000'000'000'000,
                                                     100'000'000'000'000'000,
                                                     1'000'000'000'000'000'000};

// The count of decimal digits of n, at least one, by one addition to the
// entry of its bit length: for n from 2^b to below 2^(b+1), with d the count
// of 2^b, the entry (d + 1) * 2^32 - 10^d makes the top word of n + entry
// d + 1 exactly from 10^d on (below it, n - 10^d is above -2^32, as 10^d
// is below 2^32); where 10^d passes 2^32, no n of the range reaches it, and
// the entry is d * 2^32. (D. Lemire, "Computing the number of digits of an
// integer even faster", 2021.) No product waits on the bit length, and a
// field's layout waits on the count.
inline constexpr auto digitCountEntries = [] {
  std::array<std::uint64_t, 32> entries{};
  for (std::size_t b = 0; b < entries.size(); ++b) {
    std::uint64_t d = 1;
    std::uint64_t tenToTheD = 10;
    while (tenToTheD <= (std::uint64_t{1} << b)) {
      tenToTheD *= 10;
      ++d;
    }
    entries[b] = tenToTheD < (std::uint64_t{1} << 32) ? ((d + 1) << 32) - tenToTheD : d << 32;
  }
  return entries;
}();
inline std::int32_t digitCount(std::uint32_t n) {
  const auto b = static_cast<std::size_t>(31 - std::countl_zero(n | 1));
  return static_cast<std::int32_t>((n + digitCountEntries[b]) >> 32);
}

// The same for v from 1 to below 2^63: an estimate from the bit length
// (log10(2) is about 1233 / 4096) and one comparison.
inline std::int32_t wideDigitCount(std::uint64_t v) {
  assert(v >= 1 && v < std::uint64_t{1} << 63);
  const int bitLength = 64 - std::countl_zero(v | 1);
  const int estimate = (bitLength * 1233) >> 12;
  return estimate + (v >= powersOfTenU64[estimate] ? 1 : 0);
}

// "00" to "99": two digits a step.
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445"
    "46474849505152535455565758596061626364656667686970717273747576777879808182838485868788899091"
    "9293949596979899";

// The pair of digits of n < 100 as the two bytes of a word in memory order.
inline std::uint16_t digitPair(std::size_t n) {
  std::uint16_t pair;
  std::memcpy(&pair, digitPairs + 2 * n, 2);
  return pair;
}

// The eight digits of n < 10^8, with leading zeros, as the bytes of one
// word in memory order (the first digit lowest on a little-endian machine):
// four pairs from the table, each pair from two quotients of n by powers of
// ten that no other step waits on. So the longest chain is one quotient (a
// product and a shift), a product by 100, a subtraction and a load, where
// splitting the word in lanes, fours then pairs then digits, takes three
// such steps one after another: a field's digits wait on this, and the
// next step on the field.
inline std::uint64_t eightDigits(std::uint32_t n) {
  assert(n < 100'000'000);
  const std::uint32_t millions = n / 1'000'000;
  const std::uint32_t tenThousands = n / 10'000;
  const std::uint32_t hundreds = n / 100;
  const std::uint64_t first = digitPair(millions);
  const std::uint64_t second = digitPair(tenThousands - 100 * millions);
  const std::uint64_t third = digitPair(hundreds - 100 * tenThousands);
  const std::uint64_t fourth = digitPair(n - 100 * hundreds);
  if constexpr (std::endian::native == std::endian::big)
    return first << 48 | second << 32 | third << 16 | fourth;
  return first | second << 16 | third << 32 | fourth << 48;
}

inline void writeEightDigits(std::uint32_t n, void* out) {
  const std::uint64_t word = eightDigits(n);
  std::memcpy(out, &word, sizeof word);
}

// The eighteen digits of v < 10^18, with leading zeros, as words in memory
// order: the first two, then eight and eight.
struct EighteenDigits {
  std::uint16_t pair;
  std::uint64_t high;
  std::uint64_t low;
};
inline EighteenDigits eighteenDigits(std::uint64_t v) {
  constexpr std::uint64_t tenToThe16 = tenToThe8 * tenToThe8;
  assert(v < tenToThe16 * 100);
  const std::uint64_t rest = v % tenToThe16;
  return {digitPair(static_cast<std::size_t>(v / tenToThe16)),
          eightDigits(static_cast<std::uint32_t>(rest / tenToThe8)),
          eightDigits(static_cast<std::uint32_t>(rest % tenToThe8))};
}

inline void writeEighteenDigits(std::uint64_t v, char* out) {
  const EighteenDigits digits = eighteenDigits(v);
  std::memcpy(out, &digits.pair, sizeof digits.pair);
  std::memcpy(out + 2, &digits.high, sizeof digits.high);
  std::memcpy(out + 10, &digits.low, sizeof digits.low);
}

// v / 10^k for v < 2^62, k from 1 to 18, as a multiplication: with s the
// position of the divisor's top bit (2^s <= 10^k < 2^(s+1)), the multiplier
// ceil(2^(64+s) / 10^k) is above 2^(64+s) / 10^k by less than 1, so
// v * multiplier / 2^(64+s) passes v / 10^k by less than v / 2^(64+s) <
// 2^62 / 2^(64+s) = 2^-(s+2) < 1 / (2 * 10^k). The fraction of v / 10^k is a
// multiple of 1 / 10^k, at most 1 - 1 / 10^k: the floor is the quotient's. A
// table in place of a division, or of a switch over constant divisors,
// whose jump the mix of fields defeats.
struct DivisionByPowerOfTen {
  std::uint64_t multiplier;
  int shift;
};

constexpr DivisionByPowerOfTen divisionFor(std::uint64_t divisor) {
  int shift = 63;
  while ((divisor >> shift) == 0)
    --shift;
  // floor(2^(64+shift) / divisor) by long division; the remainder stays
  // below the divisor, the quotient below 2^64.
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 1;
  for (int bit = 0; bit < 64 + shift; ++bit) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
  }
  return {quotient + (remainder != 0 ? 1 : 0), shift};
}

inline constexpr auto divisionsByPowersOfTen = [] {
  std::array<DivisionByPowerOfTen, 19> table{};
  for (std::size_t k = 1; k < table.size(); ++k)
    table[k] = divisionFor(powersOfTenU64[k]);
  return table;
}();

// v without its last k decimal digits: floor(v / 10^k).
inline std::uint64_t dropDecimalDigits(std::uint64_t v, std::int32_t k) {
  assert(v < (std::uint64_t{1} << 62) && k >= 1 && k <= 18);
  const DivisionByPowerOfTen& d = divisionsByPowersOfTen[static_cast<std::size_t>(k)];
  return multiplyWide(v, d.multiplier).high >> d.shift;
}

// D[0] .. D[count] as one integer, for count below 18: v to count
// decimals, half up, the carry slot included. A carry out of the rounding
// never meets a carried D[0]: then v < 6 * 10^17, so D[1] is 5 at most.
inline std::uint64_t roundToDigits(std::uint64_t v, std::int32_t count) {
  assert(count >= 0 && count < generatedDigits);
  const std::int32_t dropped = generatedDigits - count;
  const std::uint64_t unit = powersOfTenU64[dropped];
  return dropDecimalDigits(v + unit / 2, dropped);
}

// D[0] .. D[count] as one integer and whether D[0] is 1: the rounded digits
// for count below 18, v itself (D[0] .. D[18]) from 18 on.
struct RoundedDigits {
  std::uint64_t value;
  bool carried;
};
inline RoundedDigits digitsUpTo(std::uint64_t v, std::int32_t count) {
  if (count >= generatedDigits) return {v, v >= tenToThe18};
  const std::uint64_t rounded = roundToDigits(v, count);
  return {rounded, rounded >= powersOfTenU64[count]};
}

// Up to 1 + 36 + 216 digits, D[0] first.
// A scratch of the digit stages: each writes the digits it then counts, and
// nothing reads past them, so it is left unset, as zeroing 256 bytes would
// cost more than the digits.
struct DigitString {
  char digit[256];
};

// Digits D[0] .. D[count] of the mantissa, from its rounded digits.
inline void writeDigitsUpTo(RoundedDigits rounded, std::int32_t count, DigitString& digits) {
  if (count >= generatedDigits) {
    digits.digit[0] = rounded.carried ? '1' : '0';
    writeEighteenDigits(rounded.value - (rounded.carried ? tenToThe18 : 0), digits.digit + 1);
    for (std::int32_t i = generatedDigits + 1; i <= count; ++i)
      digits.digit[i] = '0';
    return;
  }
  // Scaled up to eight or eighteen digits, D[count] followed by zeros.
  if (count < 8) {
    writeEightDigits(static_cast<std::uint32_t>(rounded.value * powersOfTenU64[7 - count]),
                     digits.digit);
    return;
  }
  writeEighteenDigits(rounded.value * powersOfTenU64[generatedDigits - 1 - count], digits.digit);
}

}  // namespace max3
