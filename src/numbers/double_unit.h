// A short decimal stored straight from the double unit's own conversion,
// product or division, where that gives the double the extended steps
// give.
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
// division, off the value's own chain, find X near a half-way point; there
// the steps decide.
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
  // Below this distance the quotient is far enough from a half-way point:
  // the least integer above 5^f (1 - 2^-11), which is never an integer.
  std::uint64_t farFromAHalf[largestExactPower + 1];
};
inline constexpr FivePowers fives = [] {
  FivePowers table{};
  std::uint64_t power = 1;
  for (std::int32_t f = 0; f <= largestExactPower; ++f) {
    table.power[f] = power;
    table.farFromAHalf[f] = power * 2047 / 2048 + 1;
    power *= 5;
  }
  return table;
}();

// Whether q, the unit's quotient w / 10^f, is the double that the extended
// steps store. With q = h * 2^e (h of 53 bits) and s = 1 - e - f, from 3 to
// 105 here, the distance D = w * 2^s - 2h * 5^f is X - q in units of
// 2^(e - 1) / 5^f, so |D| <= 5^f, half a unit of q; the half-way points
// are at +-5^f and their 64-bit neighbours within 5^f * 2^-11 of them. D
// being that small, its low 64 bits are all of it, and the products are
// taken modulo 2^64. A q that is a power of two has its lower half-way point
// a quarter unit below it, at -5^f / 2, with neighbours half as near: it
// takes half the distance.
inline bool isTheStepsDouble(std::uint64_t w, std::int32_t f, double q) {
  const auto bits = std::bit_cast<std::uint64_t>(q);
  const std::uint64_t fraction = bits & (unitIntegers / 2 - 1);
  const std::uint64_t h = fraction | unitIntegers / 2;
  const auto e = static_cast<std::int32_t>(bits >> 52) - 1075;
  const auto s = static_cast<std::uint32_t>(1 - e - f);
  const std::uint64_t scaled = s < 64 ? w << s : 0;
  const auto distance = static_cast<std::int64_t>(scaled - 2 * h * fives.power[f]);
  const std::uint64_t magnitude = distance < 0 ? 0 - static_cast<std::uint64_t>(distance)
                                               : static_cast<std::uint64_t>(distance);
  return (magnitude << (fraction == 0 ? 1 : 0)) < fives.farFromAHalf[f];
}

// w / 10^f as the steps store it, for w below 2^53 and f from 1 to 22, where
// the unit rounds once; false where the steps must decide.
inline bool quotient(std::uint64_t w, std::int32_t f, double& stored) {
  const double q = static_cast<double>(static_cast<std::int64_t>(w)) / powersOfTen[f];
  stored = q;
  return isTheStepsDouble(w, f, q);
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
// 22, the product exact in 64 bits, or a quotient by 10^1 to 10^22 that the unit
// gives; false for any other.
inline bool scaled(std::uint64_t w, std::int32_t n, double& stored) {
  if (w - 1 >= unitIntegers - 1) return false;
  if (n >= 0) {
    if (n > largestExactPower || w > exactProducts.bound[n]) return false;
    stored = static_cast<double>(static_cast<std::int64_t>(w)) * powersOfTen[n];
    return true;
  }
  return n >= -largestExactPower && quotient(w, -n, stored);
}

}  // namespace max3::double_unit
