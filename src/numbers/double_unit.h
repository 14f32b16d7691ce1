// A short decimal stored straight from the double unit's own conversion,
// product or division, with the double that the extended steps give, every
// time; and a quotient's double in integers alone, for any unit. The steps
// round w * 10^n to 64 bits, then the store rounds that to 53: a double
// rounding, which the unit's one rounding to 53 bits matches only where it
// is shown to below (on double rounding: S. A. Figueroa, "When is double
// rounding innocuous?", SIGNUM Newsletter 30(3), 1995; and J.-M. Muller et
// al., Handbook of Floating-Point Arithmetic, 2nd ed., 2018, section 3.2).
//
// Integers and products. An integer w below 2^63 is exact in the steps, and
// so is its product by 10^n = 5^n * 2^n while w * 5^n stays below 2^64: the
// store then rounds it once, as the unit's conversion of w, or its product
// of the exact doubles w (below 2^53) and 10^n (n <= 22), does.
//
// Quotients. For 1 <= w < 2^53 and 1 <= f <= 22, both w and 10^f are exact
// doubles, and the unit rounds X = w / 10^f once to q = h * 2^e, with
// 2^52 <= h < 2^53. Let s = 1 - e - f and
//   D = w * 2^s - 2h * 5^f,  so that  X - q = D * 2^(e-1) / 5^f:
// D measures X - q in units of 2^(e-1) / 5^f, in which one unit of q is
// 2 * 5^f and half a 64-bit unit of X's binade is 5^f * 2^-11. Then:
//   (1) |D| <= 5^f, since q is X's nearest double.
//   (2) s >= 3 (below), so D is even, and 5^f is odd: |D| != 5^f, and X is
//       never on a half-way point between two doubles. Nor is it on one
//       between 64-bit values: 5^f * 2^-11 is no integer.
//   (3) The half-way point on X's side, M = q + sign(D) * 2^(e-1), lies
//       at D = +-5^f, and is itself a 64-bit value. The steps' 64-bit
//       rounding of X is M exactly where 5^f - |D| < 5^f * 2^-11, that is
//       |D| > 5^f * (1 - 2^-11), that is |D| >= onAHalf[f] below, the
//       bound being no integer. M then rounds to 53 bits to even: q where
//       h is even, else q's neighbour on X's side.
//   (4) Anywhere else the 64-bit rounding is not M, and no other half-way
//       point lies between X and it (such a point, a 64-bit value, would
//       be nearer X than its nearest): both roundings give q.
//   (5) Where q is a power of two and X lies below it, X is in the binade
//       below, and its lower half-way point lies at D = -5^f / 2; h is
//       even, and both that point and the upper one round to q, as here.
//   (6) X lies from 10^-22 up to below 2^53, so e runs from -126 to -3 and
//       s = 1 - e - f from 3 to 105. |D| <= 5^22 < 2^52: its low 64 bits
//       are all of it, and w * 2^s and 2h * 5^f are taken modulo 2^64 (w *
//       2^s is 0 there from s = 64 on).
//
// The quotient in integers, beside the division. A test on q's bits would
// hold up all that follows q; so whether q needs the mend is found from w
// and f alone, while the unit divides, and where it does, the steps'
// double is found in integers too. Let w' = w * 2^z, its bits shifted to
// the top (2^63 <= w' < 2^64), and R the top 64 bits of 1/10^f's
// significand (powers::smallInverse[f].high): 2^63 <= R < 2^64, within 1
// of 2^(64+b) / 5^f, where 2^b <= 5^f < 2^(b+1). Then P = w' * R is X *
// 2^(f+z+64+b) up to an error below w' < 2^64, and 2^126 <= P < 2^128.
//   (7) With P's top bit at 127 (c = 0) or at 126 (c = 1), X's double
//       keeps P's top 53 bits, and a half-way point lies where the 75 - c
//       bits below them read 2^(74-c). The steps' rounding lands on it only
//       within half a 64-bit unit, 2^(63-c), of it, so the exact bits lie
//       within 2^(63-c) of that, and P's within 2^(63-c) + 2^64. Shifted up
//       by c, those bits lie within 2^63 + 2^(64+c) <= 2.5 * 2^64 of 2^74:
//       their top eleven read from 0x3FD to 0x402, or one less where the
//       shift brings in a 0. Outside 0x3FC to 0x402 (7 values in 2048: one
//       quotient in about 290) q stands.
//   (8) Inside, that error crosses no multiple of 2^(75-c): P's top 53
//       bits are X's, h0 = floor(X / 2^e), e = 11 - c - f - z - b, and q
//       is h0 or h0 + 1 units 2^e (2^53 where X rounds up to a power of
//       two, the same value). D0 = w * 2^s - 2 * h0 * 5^f, s = z + b - 10
//       + c, is the D of h0: 0 < D0 < 2 * 5^f < 2^53, and X lies above the
//       half-way point h0 + 1/2 where D0 > 5^f. The nearest D is D0 or D0 -
//       2 * 5^f, and (3) decides from it: landing on the half-way point,
//       the steps give the even of h0 and h0 + 1; else q. That takes an
//       odd h0 up, as (5) has it where h0 + 1 is 2^53. That significand
//       and e give the double in integers, with no wait on the unit's.
//   (9) Outside the band, no half-way point lies within 2^64 of P, so X
//       rounds to nearest as P does: q is P's top 53 bits, rounded by the
//       bit below them (where P and X lie either side of 2^127, both round
//       to it). That too is a double in integers alone.
//
// The unit's own results only where doubles are computed as doubles, each
// operation rounded once, to nearest: not where the x87 unit holds them
// wider. The quotient in integers anywhere.
#pragma once

#include <bit>
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <optional>

#include "power_tables.h"
#include "wide_integer.h"

namespace max3::double_unit {

inline constexpr bool unitRoundsOnce = FLT_EVAL_METHOD == 0;

inline constexpr std::int32_t largestExactPower = 22;  // 5^22 < 2^53: 10^22 is an exact double
inline constexpr std::uint64_t unitIntegers = std::uint64_t{1} << 53;
// Every integer below this the unit converts as a signed one, rounded once.
inline constexpr std::uint64_t exactIntegers = std::uint64_t{1} << 63;
inline double unitInteger(std::uint64_t w) {
  assert(w < exactIntegers);
  return static_cast<double>(static_cast<std::int64_t>(w));
}

inline constexpr double powersOfTen[largestExactPower + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

struct FivePowers {
  std::uint64_t power[largestExactPower + 1];
  // From this |D| on, the steps' 64-bit rounding of X is the half-way point:
  // the least integer above 5^f (1 - 2^-11), which is never an integer.
  std::uint64_t onAHalf[largestExactPower + 1];
  // For 2^b <= 5^f < 2^(b+1): b - 10, the shift s of (8) less z + c; and
  // 1085 - f - b, the quotient's exponent field less one, less z + c.
  std::int32_t shiftBase[largestExactPower + 1];
  std::int32_t exponentBase[largestExactPower + 1];
};
inline constexpr std::uint64_t fiveTo22 = 2384185791015625;
static_assert(fiveTo22 < unitIntegers / 2, "(6): |D| <= 5^22 < 2^52");
static_assert(fiveTo22 <= UINT64_MAX / 2047, "onAHalf's product 5^f * 2047 fits in 64 bits");
inline constexpr FivePowers fives = [] {
  FivePowers table{};
  std::uint64_t power = 1;
  for (std::int32_t f = 0; f <= largestExactPower; ++f) {
    table.power[f] = power;
    table.onAHalf[f] = power * 2047 / 2048 + 1;
    const auto b = static_cast<std::int32_t>(std::bit_width(power)) - 1;
    table.shiftBase[f] = b - 10;
    table.exponentBase[f] = 1085 - f - b;
    power *= 5;
  }
  return table;
}();
static_assert(fives.power[largestExactPower] == fiveTo22);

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

// The product of (7): P's top word shifted up by c, its top bit at 63,
// with w's shift z and c. The shift is chosen, not computed, so that no
// shift after the product waits on c (only the exponent takes it).
struct QuotientScreen {
  std::uint64_t top;
  std::int32_t z;
  std::int32_t c;
};
inline QuotientScreen screenOf(std::uint64_t w, std::int32_t f) {
  const auto z = static_cast<std::int32_t>(std::countl_zero(w));
  const std::uint64_t high = multiplyWide(w << z, powers::smallInverse[f].high).high;
  const bool atTop = (high >> 63) != 0;
  return {atTop ? high : high << 1, z, atTop ? 0 : 1};
}
// The same with the shift computed from the top bit: for the digits of a
// double written in full c follows no pattern, and a choice between two
// shifts would be a branch mispredicted every other time.
inline QuotientScreen screenInBitsOf(std::uint64_t w, std::int32_t f) {
  const auto z = static_cast<std::int32_t>(std::countl_zero(w));
  const std::uint64_t high = multiplyWide(w << z, powers::smallInverse[f].high).high;
  const auto c = static_cast<std::int32_t>((high >> 63) ^ 1);
  return {high << c, z, c};
}
inline bool nearAHalf(QuotientScreen p) {
  return (p.top & 0x7FF) - 0x3FC <= 0x402 - 0x3FC;
}
// X's double's significand by P's top 53 bits and the bit below them,
// outside the band (9).
inline std::uint64_t nearestSignificand(QuotientScreen p) {
  return (p.top >> 11) + ((p.top >> 10) & 1);
}

// Inside the band, the steps' significand, as (8) finds it.
inline std::uint64_t bandSignificand(std::uint64_t w, std::int32_t f, QuotientScreen p) {
  const std::uint64_t h0 = p.top >> 11;
  const auto s = static_cast<std::uint32_t>(p.z + fives.shiftBase[f] + p.c);
  const std::uint64_t scaled = s < 64 ? w << s : 0;
  const std::uint64_t five = fives.power[f];
  const std::uint64_t d0 = scaled - 2 * h0 * five;  // from 1 to below 2 * 5^f
  const bool above = d0 > five;
  const std::uint64_t distance = above ? 2 * five - d0 : d0;
  if (distance >= fives.onAHalf[f]) return h0 + (h0 & 1);  // the even of h0, h0 + 1
  return h0 + (above ? 1 : 0);
}

// The double of X's significand h (from 2^52 to 2^53), in integers: its
// exponent e + 1075 = 1086 - c - f - z - b by (8), less the one that h's
// bit 52 adds. X lies from 10^-22 to below 2^53 (below 2^64 / 10 for the
// w of (10)), so the double is normal; an h of 2^53, rounded up, carries
// into the exponent.
inline double quotientOf(std::uint64_t h, std::int32_t f, QuotientScreen p) {
  const auto exponent = static_cast<std::uint64_t>(fives.exponentBase[f] - p.z - p.c);
  return std::bit_cast<double>((exponent << 52) + h);
}

// Near a half-way point, inside the band, the steps' double from (8).
inline double quotientNearAHalf(std::uint64_t w, std::int32_t f, QuotientScreen p) {
  return quotientOf(bandSignificand(w, f, p), f, p);
}

// The unit's own quotient, for 1 <= w < 2^53 and 1 <= f <= 22: the steps'
// double wherever the screen of w and f is not near a half (7).
inline double unitQuotient(std::uint64_t w, std::int32_t f) {
  assert(w >= 1 && w < unitIntegers && f >= 1 && f <= largestExactPower);
  return unitInteger(w) / powersOfTen[f];
}

// w / 10^f as the steps store it, for 1 <= w < 2^53 and 1 <= f <= 22: the
// unit's quotient, or near a half-way point, as (7) tells beside the
// division, the steps' double from (8), in integers.
inline double quotient(std::uint64_t w, std::int32_t f) {
  const double q = unitQuotient(w, f);
  const QuotientScreen p = screenOf(w, f);
  if (nearAHalf(p)) [[unlikely]]
    return quotientNearAHalf(w, f, p);
  return q;
}

// The same double in integers alone, for a caller whose settings may be
// any and where the unit holds doubles wider: the significand from (7),
// (8) and (9).
inline double quotientInIntegers(std::uint64_t w, std::int32_t f) {
  assert(w >= 1 && w < unitIntegers && f >= 1 && f <= largestExactPower);
  const QuotientScreen p = screenOf(w, f);
  if (nearAHalf(p)) [[unlikely]]
    return quotientNearAHalf(w, f, p);
  return quotientOf(nearestSignificand(p), f, p);
}

// (10) From 2^53 on. For 2^53 <= w < 2^64 (17 to 19 digits, as a double
//      written in full has) X = w / 10^f is still one division in the
//      steps, rounded to 64 bits, then stored; the unit's quotient is not
//      taken, w being in general no double. (7) and (9) ask of w only
//      that w' be below 2^64, and so hold as they stand: outside the band
//      the steps' double is X's nearest, P's top 53 bits rounded by the
//      bit below them. X may now lie on a half-way point itself, where 5^f
//      divides w; (7) puts it in the band. Its exponent is that of (8): X
//      lies from 2^53 / 10^22 to below 2^64 / 10, among the normal
//      doubles. Inside the band (8) no longer holds (s = z + b - 10 + c
//      may be negative, w having up to 11 bits more), and the steps
//      decide.
//
// w / 10^f as the steps store it, for 2^53 <= w < 2^64 and 1 <= f <= 22,
// outside the band, by (10); false inside it. (A bool and the double, not
// an optional: where the two outcomes meet, the compiler would build the
// optional in memory and read it back whole, a wait on the stores.)
inline bool longQuotientInIntegers(std::uint64_t w, std::int32_t f, double& stored) {
  assert(w >= unitIntegers && f >= 1 && f <= largestExactPower);
  const QuotientScreen p = screenInBitsOf(w, f);
  if (nearAHalf(p)) return false;
  stored = quotientOf(nearestSignificand(p), f, p);
  return true;
}

// w * 10^n as the steps store it, where the unit gives that double: an
// integer below 2^63 (n = 0); a product of a w from 1 to below 2^53 that
// the steps hold exactly (n from 1 to 22, w * 5^n below 2^64); a quotient
// of such a w (n from -22 to -1). Nothing for any other.
//
// The unit must compute under the settings the argument needs (round to
// nearest, every fault masked): the program's, which it loads at start.
inline std::optional<double> stored(std::uint64_t w, std::int32_t n) {
  if (w - 1 < unitIntegers - 1) {
    if (n > 0) {
      if (n > largestExactPower || w > exactProducts.bound[n]) return std::nullopt;
      return unitInteger(w) * powersOfTen[n];
    }
    if (n < 0) {
      if (n < -largestExactPower) return std::nullopt;
      return quotient(w, -n);
    }
    return unitInteger(w);
  }
  if (n == 0 && w < exactIntegers) return unitInteger(w);  // 0, or from 2^53 on
  return std::nullopt;
}

// The largest w whose product by 10^n is an exact double: below 2^53.
struct ExactDoubleBounds {
  std::uint64_t bound[largestExactPower + 1];
};
inline constexpr ExactDoubleBounds exactDoubles = [] {
  ExactDoubleBounds table{};
  std::uint64_t power = 1;
  for (std::int32_t n = 0; n <= largestExactPower; ++n) {
    table.bound[n] = power < unitIntegers ? (unitIntegers - 1) / power : 0;
    power = power < unitIntegers ? power * 10 : power;
  }
  return table;
}();

// w * 10^n where the unit computes it exactly, for a caller whose settings
// may be any: an exact result depends on no rounding mode and raises no
// fault, masked or not. An integer from 1 to below 2^53, or its product by
// 10^n (n up to 22) while that stays below 2^53; nothing for any other.
inline std::optional<double> exactlyStored(std::uint64_t w, std::int32_t n) {
  if (static_cast<std::uint32_t>(n) > static_cast<std::uint32_t>(largestExactPower) ||
      w - 1 >= exactDoubles.bound[n])
    return std::nullopt;
  const double integer = unitInteger(w);
  return n == 0 ? integer : integer * powersOfTen[n];
}

}  // namespace max3::double_unit
