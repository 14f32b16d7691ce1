// The extended value that reading and writing numbers compute in, and the
// contract its two implementations meet: the x87 unit's, where long double
// is that format, and a software one on integers everywhere else (or when
// MAX3_SOFT_EXTENDED is set). Both give the same bits and the same flags.
#pragma once

#include <concepts>
#include <cstdint>

#include "extended_bits.h"
#include "extended_soft.h"
#if !MAX3_SOFT_EXTENDED
#include "extended_x87.h"
#endif

namespace max3 {

// Every operation rounds to nearest, ties to even, to a 64-bit significand.
// An operation that meets an invalid operation (a refused operand, 0 x inf,
// 0 / 0, inf / inf), a division of a finite non-zero value by zero, or a
// result beyond the range of its destination sets that flag in `flags` and
// gives what the x87 unit gives with the fault masked; underflow and
// inexact results pass silently.
template <class E>
concept ExtendedArithmetic = requires(E a, E b, ExtendedBits bits, double d, std::uint64_t i,
                                      unsigned digit, ArithmeticFlags& flags) {
  { E::fromBits(bits) } -> std::same_as<E>;
  { E::fromDouble(d) } -> std::same_as<E>;   // exact
  { E::fromInteger(i) } -> std::same_as<E>;  // exact for every 64-bit integer
  { E::infinity() } -> std::same_as<E>;
  { a.bits() } -> std::same_as<ExtendedBits>;
  { a.biasedExponent() } -> std::same_as<int>;  // 0 for zeros and denormals
  { a.signBit() } -> std::same_as<bool>;
  { a.isZero() } -> std::same_as<bool>;
  { a.isNan() } -> std::same_as<bool>;
  { a.isInfinite() } -> std::same_as<bool>;
  { a.isFinite() } -> std::same_as<bool>;
  { a.negated() } -> std::same_as<E>;
  { a.magnitude() } -> std::same_as<E>;
  { multiply(a, b, flags) } -> std::same_as<E>;
  { divide(a, b, flags) } -> std::same_as<E>;
  // One digit step of decimal accumulation, for a value of +0 or more: the
  // product and the sum are rounded separately.
  { a.timesTenPlus(digit, flags) } -> std::same_as<E>;
  // To nearest, ties to even, for a value from 0 to below 2^63.
  { a.roundedToUnsigned() } -> std::same_as<std::uint64_t>;
  // Nearest, ties to even, denormals below the normal range; a finite
  // magnitude from doubleOverflowThreshold on overflows.
  { a.toDouble(flags) } -> std::same_as<double>;
  { a == b } -> std::same_as<bool>;  // no order with a NaN or a refused encoding
  { a < b } -> std::same_as<bool>;
  { a > b } -> std::same_as<bool>;
  { a <= b } -> std::same_as<bool>;
  { a >= b } -> std::same_as<bool>;
};

static_assert(ExtendedArithmetic<SoftExtended>);
#if MAX3_SOFT_EXTENDED
using Extended = SoftExtended;
#else
static_assert(ExtendedArithmetic<X87Extended>);
using Extended = X87Extended;
#endif

}  // namespace max3
