// The extended value in software, on integers only: 64 x 64 -> 128-bit
// products and 128 / 64 division. Every result goes through one
// round-and-pack routine, which owns all rounding and reports overflow.
// What each operation means is in extended.h.
#pragma once

#include <compare>
#include <cstdint>

#include "extended_bits.h"
#include "soft_arithmetic.h"

namespace max3 {

class SoftExtended {
 public:
  static constexpr int exponentBias = extendedExponentBias;

  constexpr SoftExtended() = default;

  static constexpr SoftExtended fromBits(ExtendedBits bits) {
    return SoftExtended(bits.significand, bits.signExponent);
  }
  // A normal double widens exactly, in a few integer steps inline; zeros,
  // denormals, infinities and NaNs out of line.
  static SoftExtended fromDouble(double value) {
    ExtendedBits widened{};
    if (soft::widenNormalDouble(value, widened)) return fromBits(widened);
    return fromOtherDouble(value);
  }
  static SoftExtended fromInteger(std::uint64_t value);
  static constexpr SoftExtended infinity() { return SoftExtended(std::uint64_t{1} << 63, 0x7FFF); }

  constexpr ExtendedBits bits() const { return {significand_, signExponent_}; }
  constexpr int biasedExponent() const { return signExponent_ & 0x7FFF; }
  constexpr bool signBit() const { return (signExponent_ & 0x8000) != 0; }
  constexpr bool isZero() const { return biasedExponent() == 0 && significand_ == 0; }
  constexpr bool isFinite() const { return biasedExponent() != 0x7FFF; }
  constexpr bool isNan() const { return !isFinite() && (significand_ << 1) != 0; }
  constexpr bool isInfinite() const { return !isFinite() && (significand_ << 1) == 0; }

  constexpr SoftExtended negated() const {
    return SoftExtended(significand_, static_cast<std::uint16_t>(signExponent_ ^ 0x8000));
  }
  constexpr SoftExtended magnitude() const {
    return SoftExtended(significand_, static_cast<std::uint16_t>(signExponent_ & 0x7FFF));
  }

  friend SoftExtended multiply(SoftExtended a, SoftExtended b, ArithmeticFlags& flags);
  friend SoftExtended divide(SoftExtended a, SoftExtended b, ArithmeticFlags& flags);
  SoftExtended timesTenPlus(unsigned digit, ArithmeticFlags& flags) const;
  std::uint64_t roundedToUnsigned() const;
  // A normal value of a normal double's exponent is rounded inline by the
  // one rounding to a double; every other value out of line.
  double toDouble(ArithmeticFlags& flags) const {
    double narrowed;
    if (soft::narrowToNormalDouble(bits(), narrowed)) return narrowed;
    return toOtherDouble(flags);
  }

  friend bool operator==(SoftExtended a, SoftExtended b) { return compare(a, b) == 0; }
  friend bool operator<(SoftExtended a, SoftExtended b) { return compare(a, b) < 0; }
  friend bool operator>(SoftExtended a, SoftExtended b) { return compare(a, b) > 0; }
  friend bool operator<=(SoftExtended a, SoftExtended b) { return compare(a, b) <= 0; }
  friend bool operator>=(SoftExtended a, SoftExtended b) { return compare(a, b) >= 0; }

 private:
  constexpr SoftExtended(std::uint64_t significand, std::uint16_t signExponent)
      : significand_(significand), signExponent_(signExponent) {}

  // Any double, and any value: the general conversions.
  static SoftExtended fromOtherDouble(double value);
  double toOtherDouble(ArithmeticFlags& flags) const;

  // Unordered when either is a NaN or an encoding the unit refuses.
  static std::partial_ordering compare(SoftExtended a, SoftExtended b);

  std::uint64_t significand_ = 0;
  std::uint16_t signExponent_ = 0;
};

}  // namespace max3
