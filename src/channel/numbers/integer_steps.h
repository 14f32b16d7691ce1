// The steps of the extended arithmetic that reading and writing numbers
// take most (scaling by a power of ten, the product by 10^17, rounding to an
// integer), in integers on an unpacked value. Each gives the bits the
// arithmetic gives, as long as every result stays in the normal range; a
// step that would leave it says so, and the caller takes the arithmetic's
// own path instead.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "channel/numbers/extended_bits.h"
#include "channel/numbers/power_tables.h"
#include "channel/numbers/wide_integer.h"

namespace max3 {

// significand * 2^(exponent - 63), the top bit of the significand set; or
// zero, with a significand of 0.
struct Unpacked {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
};

inline constexpr std::int32_t smallestNormalExponent = 1 - extendedExponentBias;
inline constexpr std::int32_t largestNormalExponent = 0x7FFE - extendedExponentBias;

// A zero or a normal encoding, unpacked; false for any other (denormals,
// infinities, NaNs, the encodings the x87 unit refuses).
inline bool unpackNormal(ExtendedBits bits, Unpacked& value) {
  const int field = bits.signExponent & 0x7FFF;
  if (field != 0 && field != 0x7FFF && (bits.significand >> 63) != 0) {
    value = {bits.significand, field - extendedExponentBias};
    return true;
  }
  value = {};
  return field == 0 && bits.significand == 0;
}

inline ExtendedBits pack(Unpacked value, bool negative) {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (value.significand == 0) return {0, sign};
  return {value.significand,
          static_cast<std::uint16_t>(sign | (value.exponent + extendedExponentBias))};
}

inline Unpacked unpackInteger(std::uint64_t value) {
  if (value == 0) return {};
  const int shift = std::countl_zero(value);
  return {value << shift, 63 - shift};
}

namespace integer_steps {

inline constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

// The one rounding to the extended format: w * 2^(exponent - 127), w at
// least 2^126, to its top 64 bits, to nearest, ties to even.
inline Unpacked roundToExtended(Words w, std::int32_t exponent) {
  const unsigned low = static_cast<unsigned>(w.high >> 63) ^ 1u;  // 1 when the top bit is clear
  const std::uint64_t high = (w.high << low) | ((w.low >> 63) & low);
  const std::uint64_t rest = w.low << low;
  exponent -= static_cast<std::int32_t>(low);
  const bool up = (rest >> 63) != 0 && ((rest << 1) != 0 || (high & 1) != 0);
  const std::uint64_t rounded = high + (up ? 1 : 0);
  if (rounded == 0) return {topBit, exponent + 1};  // carried out of the top
  return {rounded, exponent};
}

inline Unpacked multiply(Unpacked a, Unpacked b) {
  if (a.significand == 0) return a;
  return roundToExtended(multiplyWide(a.significand, b.significand), a.exponent + b.exponent + 1);
}

// a / b, b's significand given with its reciprocal. The quotient's 64 bits
// come whole from one division; the remainder stands for the rest as a
// word whose top bit says "at least one half" and whose low bit says "not
// exactly one half".
inline Unpacked divide(Unpacked a, Unpacked b, std::uint64_t reciprocal) {
  if (a.significand == 0) return a;
  const bool smaller = a.significand < b.significand;
  const Words dividend =
      smaller ? Words{a.significand, 0} : Words{a.significand >> 1, a.significand << 63};
  std::uint64_t remainder;
  const std::uint64_t quotient = divideByReciprocal(dividend, b.significand, reciprocal, remainder);
  const std::uint64_t toNext = b.significand - remainder;
  const std::uint64_t rest = (remainder >= toNext ? topBit : 0) | (remainder != toNext ? 1 : 0);
  return roundToExtended({quotient, rest}, a.exponent - b.exponent - (smaller ? 1 : 0));
}

inline Unpacked factor(ExtendedBits power) {
  return {power.significand, power.signExponent - extendedExponentBias};
}

// a / b, b a power of ten past 1 given with its significand inverted to
// 128 bits and rounded up, and with its reciprocal: one multiplication by
// the inverse. The product passes a * 2^191 / b by less than a, one unit of
// its third word, so its top two words round as the exact quotient does
// unless the word below the kept 64 bits sits at the half way. (A quotient
// of 64-bit significands is never exactly half way between two 64-bit
// values.) There the division decides.
inline Unpacked divideByPower(Unpacked a, const ExtendedBits& power, const Words& inverse,
                              const std::uint64_t& reciprocal) {
  if (a.significand == 0) return a;
  const Unpacked b = factor(power);
  const Words low = multiplyWide(a.significand, inverse.low);
  Words w = multiplyWide(a.significand, inverse.high);
  w.low += low.high;
  w.high += w.low < low.high ? 1 : 0;
  const unsigned shift = static_cast<unsigned>(w.high >> 63) ^ 1u;
  if ((w.low << shift) == topBit) [[unlikely]]
    return divide(a, b, reciprocal);
  return roundToExtended(w, a.exponent - b.exponent);
}

// a / 10^k, k from 1 to 31.
inline Unpacked divideBySmallPower(Unpacked a, std::size_t k) {
  return divideByPower(a, powers::small[k], powers::smallInverse[k], powers::smallReciprocal[k]);
}

bool scaleFar(Unpacked& x, std::int32_t n);

}  // namespace integer_steps

// x * 10^n, or x / 10^-n, through the power tables step by step as the
// arithmetic scales; false, with x unspecified, where a step's result would
// leave the normal range or n reaches the scaling limit. Within 31 places a
// scale is one step, the common case, here inline.
inline bool scaleInIntegers(Unpacked& x, std::int32_t n) {
  using namespace integer_steps;
  if (n > 0 && n < 32) {
    x = multiply(x, factor(powers::small[n]));
    return x.exponent <= largestNormalExponent;
  }
  if (n < 0 && n > -32) {
    x = divideBySmallPower(x, static_cast<std::size_t>(-n));
    return x.exponent >= smallestNormalExponent;
  }
  return n == 0 || scaleFar(x, n);
}

// v * 10 + digit, the product and the sum each rounded, for an integer v of
// 2^63 or more; false where the product would leave the normal range.
inline bool timesTenPlusInIntegers(Unpacked& v, unsigned digit) {
  using namespace integer_steps;
  v = multiply(v, factor(powers::small[1]));
  if (v.exponent > largestNormalExponent) return false;
  // v is a multiple of 2^k; from 2^64 on a digit is below half of that.
  const int k = v.exponent - 63;
  if (k >= 64) return true;
  // The exact sum times 2^(63 - k): v's significand times 2^63 plus the
  // digit times 2^(63 - k), at least 2^126.
  Words sum{v.significand >> 1, v.significand << 63};
  const int shift = 63 - k;
  const Words addend{shift == 0 ? 0 : std::uint64_t{digit} >> (64 - shift),
                     std::uint64_t{digit} << shift};
  sum.low += addend.low;
  sum.high += addend.high + (sum.low < addend.low ? 1 : 0);
  v = roundToExtended(sum, v.exponent + 1);
  return v.exponent <= largestNormalExponent;
}

// x * 10^17, rounded to the extended format and then to an integer, both to
// nearest, ties to even; for x below 16.
inline std::uint64_t timesTenToTheSeventeenRounded(Unpacked x) {
  using namespace integer_steps;
  // Below 2^-64 the product is below one half, however it rounds.
  if (x.significand == 0 || x.exponent < -64) return 0;
  const Unpacked product = multiply(x, factor(powers::small[17]));
  // The product is below 2^61, so at least 3 of its bits are a fraction.
  const int shift = 63 - product.exponent;
  if (shift >= 64) {
    // Below 1: 1 above one half, else 0 (one half is a tie, to even).
    return shift == 64 && product.significand > topBit ? 1 : 0;
  }
  const std::uint64_t kept = product.significand >> shift;
  const std::uint64_t dropped = product.significand & ((std::uint64_t{1} << shift) - 1);
  // Up above one half, and at one half when odd.
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return kept + (dropped + (kept & 1) > half ? 1 : 0);
}

}  // namespace max3
