// A short decimal stored straight from the double unit's own conversion,
// product or division, with the steps' double as the result every time.
//
// An integer w below 2^64 is exact in the steps, and so is its product by
// an exact power 10^n while w * 5^n stays below 2^64: the store then
// rounds it once to 53 bits, as the unit's conversion or product does.
//
// A quotient X = w / 10^f the steps round to 64 bits, then to 53; the unit,
// for a w below 2^53 and f from 1 to 22 (both exact doubles), rounds X once
// to 53. The two differ only where the 64-bit rounding lands on a half-way
// point between two doubles that X is not on: no other such point lies
// between X and its 64-bit rounding, the nearest of all 64-bit values, so
// both roundings go to the same side. A few integer steps beside the
// division, off the value's own chain, find that case, and mend it.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

namespace max3::double_unit {

// Doubles computed as doubles, each operation rounded once to 53 bits, to
// nearest: not so where the x87 unit holds them wider.
inline constexpr bool unitRoundsOnce = FLT_EVAL_METHOD == 0;

inline constexpr std::int32_t largestExactPower = 22;  // 5^22 < 2^53
inline constexpr std::uint64_t unitIntegers = std::uint64_t{1} << 53;
// Every integer below this the unit converts as a signed one.
inline constexpr std::uint64_t exactIntegers = std::uint64_t{1} << 63;

inline constexpr double powersOfTen[largestExactPower + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

struct FivePowers {
  std::uint64_t power[largestExactPower + 1];
  // From this distance on, X's 64-bit rounding is the half-way point: the
  // least integer above 5^f (1 - 2^-11), which is never an integer.
  std::uint64_t onAHalf[largestExactPower + 1];
};
inline constexpr FivePowers fives = [] {
  FivePowers table{};
  std::uint64_t power = 1;
  for (std::int32_t f = 0; f <= largestExactPower; ++f) {
    table.power[f] = power;
    table.onAHalf[f] = power * 2047 / 2048 + 1;
    power *= 5;
  }
  return table;
}();

// w / 10^f as the steps store it, for a w from 1 to below 2^53 and f from 1
// to 22.
//
// The unit's quotient is q = h * 2^e, h of 53 bits. With s = 1 - e - f, from
// 3 to 105 here, the distance D = w * 2^s - 2h * 5^f is X - q in units of
// 2^(e - 1) / 5^f: |D| <= 5^f, half a unit of q, and the half-way point on
// X's side lies at D = +-5^f. The steps' 64-bit rounding lands on it where
// X lies within half a 64-bit unit of it, 5^f * 2^-11 here, so from
// onAHalf[f] on; the steps' double is then the half-way point rounded to
// even: q where h is even, else q's neighbour on X's side. Everywhere else
// it is q. D being that small, its low 64 bits are all of it, and the
// products are taken modulo 2^64.
//
// A q that is a power of two has its lower half-way point a quarter unit
// below it, at D = -5^f / 2: h is even, and both its half-way points round
// to q, as they do here.
inline double quotient(std::uint64_t w, std::int32_t f) {
  const double q = static_cast<double>(static_cast<std::int64_t>(w)) / powersOfTen[f];
  const auto bits = std::bit_cast<std::uint64_t>(q);
  const std::uint64_t h = (bits & (unitIntegers / 2 - 1)) | unitIntegers / 2;
  const auto e = static_cast<std::int32_t>(bits >> 52) - 1075;
  const auto s = static_cast<std::uint32_t>(1 - e - f);
  const std::uint64_t scaled = s < 64 ? w << s : 0;
  const auto distance = static_cast<std::int64_t>(scaled - 2 * h * fives.power[f]);
  const std::uint64_t magnitude = distance < 0 ? 0 - static_cast<std::uint64_t>(distance)
                                               : static_cast<std::uint64_t>(distance);
  if (magnitude >= fives.onAHalf[f] && (h & 1) != 0) [[unlikely]]
    return std::bit_cast<double>(distance > 0 ? bits + 1 : bits - 1);  // q is positive
  return q;
}

// The largest w whose product by 10^n = 5^n * 2^n the steps hold exactly:
// w * 5^n below 2^64.
struct ProductBounds {
  std::uint64_t bound[largestExactPower + 1];
};
inline constexpr ProductBounds exactProducts = [] {
  ProductBounds table{};
  for (std::int32_t n = 0; n <= largestExactPower; ++n)
    table.bound[n] = UINT64_MAX / fives.power[n];
  return table;
}();

// w * 10^n as the steps store it, for a non-zero w below 2^53: n from 0 to
// 22, the product exact in 64 bits, or from -22 to -1; false for any other.
inline bool scaled(std::uint64_t w, std::int32_t n, double& stored) {
  if (w - 1 >= unitIntegers - 1) return false;
  if (n >= 0) {
    if (n > largestExactPower || w > exactProducts.bound[n]) return false;
    stored = static_cast<double>(static_cast<std::int64_t>(w)) * powersOfTen[n];
    return true;
  }
  if (n < -largestExactPower) return false;
  stored = quotient(w, -n);
  return true;
}

}  // namespace max3::double_unit
