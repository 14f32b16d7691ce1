// The steps of the extended arithmetic that reading and writing numbers
// take most (scaling by a power of ten, the digit step v * 10 + d, the
// product by 10^17 and its integer), as fast forms on the software
// arithmetic's kernels, for values that stay in the normal range. Each gives
// the bits that the arithmetic gives; a step whose result would leave the
// normal range says so, and the caller takes the arithmetic's own path.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "double_unit.h"
#include "path_probe.h"
#include "power_of_ten.h"
#include "power_tables.h"
#include "soft_arithmetic.h"

namespace max3 {

using soft::Unpacked;

inline Unpacked unpackedPower(const ExtendedBits& power) {
  return {power.significand, power.signExponent - extendedExponentBias};
}

// a / b for a table power b past 10^0, given with its significand inverted
// to 128 bits and rounded up, I = ceil(2^191 / d): one multiplication by I
// where the division takes tens of cycles.
//
// Why it is exact: a * I lies in [a * 2^191 / d, a * 2^191 / d + a), and
// a < 2^64, so w = floor(a * I / 2^64), the top two words of the product,
// is floor(X) or floor(X) + 1 for the exact quotient X = a * 2^127 / d in
// the same 128-bit frame. Those two round alike to 64 bits unless
// floor(X) + 1 is exactly a tie, its bits below the kept 64 one half; so
// wherever w is not a tie, w rounds as X does. (X itself is never a tie: a
// quotient of two 64-bit significands is never half way between two 64-bit
// values.) At a tie the division decides.
//
// For 10^1 .. 10^26 that never happens: d = 5^k * 2^j exactly, j <= 63, so
// X - T = (a * 2^(127-j) - T * 5^k) / 5^k, and for a tie T (an odd multiple
// of 2^63, or of 2^62 where the frame is shifted one place) the numerator is
// a non-zero multiple of 2^62: X stays at least 2^62 / 5^k > 1 away, and
// w = floor(X). From 5^27 > 2^62 on it can, and operands are found for
// 10^27 and beyond (tests/unit/integer_steps_test.cpp holds some).
inline Unpacked divideByTablePower(Unpacked a, const ExtendedBits& power, const Words& inverse) {
  if (a.significand == 0) return a;
  const Unpacked b = unpackedPower(power);
  // The table's powers past 10^0 have more than one bit: a power of two
  // would need an inverse of 2^128, one bit more than the table holds.
  assert(b.significand != soft::topBit);
  const Words low = multiplyWide(a.significand, inverse.low);
  Words w = multiplyWide(a.significand, inverse.high);
  w.low += low.high;
  w.high += w.low < low.high ? 1 : 0;
  const unsigned clear = static_cast<unsigned>(w.high >> 63) ^ 1u;
  if ((w.low << clear) == soft::topBit) [[unlikely]] {
    notePath(NumberPath::divisionDecidesATie);
    return soft::roundToExtended(soft::quotient(a, b));
  }
  return soft::roundToExtended({w, a.exponent - b.exponent});
}

inline Unpacked multiplyInIntegers(Unpacked a, Unpacked b) {
  if (a.significand == 0) return a;
  return soft::roundToExtended(soft::product(a, b));
}

// a / 10^k, k from 1 to 31.
inline Unpacked divideBySmallPower(Unpacked a, std::uint32_t k) {
  return divideByTablePower(a, powers::small[k], powers::smallInverse[k]);
}

inline bool inNormalRange(Unpacked x) {
  return x.exponent >= soft::minNormalExponent && x.exponent <= soft::maxNormalExponent;
}

// Where a scale in integers stops: a result no value in the normal range has.
inline constexpr Unpacked leftTheNormalRange{soft::topBit, soft::maxNormalExponent + 1};

Unpacked scaledInIntegersInSteps(Unpacked x, std::int32_t n);

// x * 10^n, or x / 10^-n, through the power tables step by step as
// scaleByPowerOfTen scales; a result outside the normal range where a step's
// result would leave it or n reaches the scaling limit. Within 31 places a
// scale is one step, the common case, here inline. The result comes back in
// registers, where a reference would hold the value in memory.
inline Unpacked scaledInIntegers(Unpacked x, std::int32_t n) {
  if (n > 0 && n < 32) return multiplyInIntegers(x, unpackedPower(powers::small[n]));
  if (n < 0 && n > -32) return divideBySmallPower(x, static_cast<std::uint32_t>(-n));
  return n == 0 ? x : scaledInIntegersInSteps(x, n);
}

// w * 10^k where 64 bits hold w * 5^k exactly (k up to 22, double_unit.h's
// bound): one integer product, its rounding none. False for any other w
// and k, and for a zero w.
inline bool exactProductInIntegers(std::uint64_t w, std::uint32_t k, Unpacked& x) {
  if (w == 0 || k > double_unit::largestExactPower || w > double_unit::exactProducts.bound[k])
    return false;
  x = soft::unpackInteger(w * double_unit::fives.power[k]);
  x.exponent += static_cast<std::int32_t>(k);
  return true;
}

// An integer w * 10^n, as scaledInIntegers scales w's value, but for a
// first product by 10^(n mod 32) that is exact: at most one rounded product
// follows it.
[[gnu::always_inline]] inline Unpacked integerScaledInIntegers(std::uint64_t w, std::int32_t n) {
  if (Unpacked x;
      n > 0 && n < 512 && exactProductInIntegers(w, static_cast<std::uint32_t>(n) % 32, x)) {
    if (n < 32) return x;
    return multiplyInIntegers(x, unpackedPower(powers::middle[static_cast<std::uint32_t>(n) / 32]));
  }
  return scaledInIntegers(soft::unpackInteger(w), n);
}

// w * 10^n to be stored, for 1 <= w < 2^64 and 1 <= n < 512: the double of
// the steps' w * 10^(n mod 32) * 10^(32 j), each product rounded to 64
// bits, the last then to 53 in the same pass; false where that double is
// no normal one. Before a second product, a first that 64 bits hold
// exactly (w * 5^k below 2^64, k up to 22, double_unit.h's bound) is one
// integer product and no rounding.
inline bool scaledUpToDoubleBits(std::uint64_t w, std::uint32_t n, bool negative,
                                 std::uint64_t& bits) {
  assert(w != 0 && n >= 1 && n < 512);
  const std::uint32_t small = n % 32;
  const std::uint32_t middle = n / 32;
  ExtendedBits last = powers::small[small];
  Unpacked x;
  if (middle == 0) {
    x = soft::unpackInteger(w);
  } else {
    if (!exactProductInIntegers(w, small, x))
      x = multiplyInIntegers(soft::unpackInteger(w), unpackedPower(last));
    last = powers::middle[middle];
  }
  return soft::wideToNormalDoubleBits(soft::product(x, unpackedPower(last)), negative, bits);
}

// The double that the digit steps store for 20 digits at a scale of 0, from
// S, the digits' value (below 10^20 < 2^67, in two words). The first 19
// digits are an exact integer v; the last step rounds v * 10 to 64 bits,
// then that plus the digit d, and the store rounds to 53: a triple
// rounding. Below 2^64 both steps are exact, and the store rounds S once.
// From 2^64 on, let u be a 64-bit unit of S's binade and H the top 64 bits
// of S, t = H mod 2^11: each step moves the value by at most u / 2, so the
// steps' value lies within u of S (within 3u / 2 where a step crosses a
// power of two, which only an S next to one, t near 0 or 0x7FF, meets).
// A half-way point between doubles, at t = 0x400 with nothing below, lies
// within u of S only where t is 0x3FF, 0x400 or 0x401; for any other t no
// half-way point lies between S and the steps' value, and the double is
// H's top 53 bits rounded by the bit below them. Those three t are left to
// the steps: false.
inline bool twentyDigitsToDoubleBits(Words s, bool negative, std::uint64_t& bits) {
  const std::uint64_t sign = negative ? soft::topBit : 0;
  if (s.high == 0) {
    bits = s.low == 0 ? sign : soft::normalDoubleBits(soft::unpackInteger(s.low), negative);
    return true;
  }
  assert(s.high < 8);
  const auto width = static_cast<unsigned>(std::bit_width(s.high));  // 1 to 3
  const std::uint64_t high = (s.high << (64 - width)) | (s.low >> width);
  if ((high & 0x7FF) - 0x3FF <= 2) return false;
  const std::uint64_t significand = ((high >> 10) + 1) >> 1;
  // H * 2^width: the double's exponent 63 + width, its field less one 1085 + width.
  bits = sign | ((std::uint64_t{1085 + width} << 52) + significand);
  return true;
}

// The same, false with x unspecified where the result left the normal range.
inline bool scaleInIntegers(Unpacked& x, std::int32_t n) {
  x = scaledInIntegers(x, n);
  return inNormalRange(x);
}

// v + digit, rounded, for a v of 2^63 or more. From 2^64 on v is a
// multiple of its unit 2^t, t = exponent - 63 >= 1, so the sum is v plus
// digit / 2^t units, and its rounding needs only the digit's low t bits;
// from t = 5 on the digit is below half a unit (9 < 16) and v stays. Below
// 2^64 (t = 0), or with a significand within 5 of the top, the sum may
// carry into the next binade, where the unit doubles: those take the
// general sum.
inline Unpacked plusDigitInIntegers(Unpacked v, unsigned digit) {
  assert(v.exponent >= 63 && digit <= 9);
  if (digit == 0 || v.exponent >= 63 + 5) return v;
  const auto t = static_cast<unsigned>(v.exponent - 63);
  if (t == 0 || v.significand > UINT64_MAX - 5) [[unlikely]]
    return soft::roundToExtended(soft::sum(v, soft::unpackInteger(digit)));
  const unsigned rest = digit & ((1u << t) - 1);
  const unsigned half = 1u << (t - 1);
  std::uint64_t sum = v.significand + (digit >> t);
  if (rest > half || (rest == half && (sum & 1) != 0)) ++sum;
  return {sum, v.exponent};
}

// v * 10 + digit, the product and the sum each rounded, for a v above
// (2^64 - 10) / 10, where the digit steps take over from the exact integer;
// false where the product would leave the normal range.
inline bool timesTenPlusInIntegers(Unpacked& v, unsigned digit) {
  assert(v.exponent >= 60);  // (2^64 - 10) / 10 > 2^60
  v = multiplyInIntegers(v, unpackedPower(powers::small[1]));
  if (v.exponent > soft::maxNormalExponent) return false;
  // The product is 10 * v > 2^64 - 10 > 2^63.
  v = plusDigitInIntegers(v, digit);
  return v.exponent <= soft::maxNormalExponent;
}

// x * 10^17, rounded to the extended format and then to an integer, both to
// nearest, ties to even; for x below 16 (the product below 2^61).
inline std::uint64_t roundTimesTenTo17(Unpacked x) {
  assert(x.significand == 0 || x.exponent <= 3);
  // Below 2^-64 the product is below one half, however it rounds.
  if (x.significand == 0 || x.exponent < -64) return 0;
  return soft::roundToInteger(multiplyInIntegers(x, unpackedPower(powers::small[17])));
}

}  // namespace max3
