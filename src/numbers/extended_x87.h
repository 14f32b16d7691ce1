// The extended value computed on the x87 unit, through `long double`. The unit runs
// with its faults masked (see unit_settings.h); each operation reads the
// three that count from its operands and result.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "extended_bits.h"
#include "extended_soft.h"
#include "path_probe.h"
#include "settings_scope.h"
#include "soft_arithmetic.h"

namespace max3 {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "max3 needs long double to be the x87 80-bit extended format "
              "(64-bit significand); this compiler or target uses another format");

// The value is kept as its bits, and goes onto the unit only inside the
// operations that need it: a load or a store of the 80-bit format costs
// several cycles, and a value that crossed through memory between the
// integer registers and the unit at each stage paid that on every number's
// critical path. The conversions to and from a double over the normal range
// are the software arithmetic's integer steps, which the unit's agree with
// bit for bit; the unit converts the rest.
class X87Extended {
 public:
  static constexpr int exponentBias = extendedExponentBias;

  constexpr X87Extended() = default;

  static constexpr X87Extended fromBits(const ExtendedBits& bits) { return X87Extended(bits); }
  // Exact, in integers: no unit's flag is raised, as the unit's own load of
  // a denormal or a signaling NaN would.
  static X87Extended fromDouble(double value) {
    ExtendedBits widened{};
    if (soft::widenNormalDouble(value, widened)) return X87Extended(widened);
    return X87Extended(SoftExtended::fromDouble(value).bits());
  }
  // A value the unit computed.
  static X87Extended fromLongDouble(long double value) {
    ExtendedBits bits{};
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
    return X87Extended(bits);
  }
  static X87Extended fromInteger(std::uint64_t value) {
    return X87Extended(soft::packNormal(soft::unpackInteger(value), false));
  }
  static constexpr X87Extended infinity() {
    return X87Extended(ExtendedBits{std::uint64_t{1} << 63, 0x7FFF});
  }

  constexpr ExtendedBits bits() const { return bits_; }
  constexpr int biasedExponent() const { return bits_.signExponent & 0x7FFF; }
  constexpr bool signBit() const { return (bits_.signExponent & 0x8000) != 0; }
  // From the encoding, so that the non-canonical ones are classed as the
  // software arithmetic classes them; the unit finds an unnormal zero no
  // zero either.
  constexpr bool isZero() const { return biasedExponent() == 0 && bits_.significand == 0; }
  constexpr bool isNan() const {
    return biasedExponent() == 0x7FFF && (bits_.significand << 1) != 0;
  }
  constexpr bool isInfinite() const {
    return biasedExponent() == 0x7FFF && (bits_.significand << 1) == 0;
  }
  constexpr bool isFinite() const { return biasedExponent() != 0x7FFF; }

  // The unit's change of sign and its absolute value touch the sign bit
  // alone, whatever the encoding.
  constexpr X87Extended negated() const {
    return X87Extended(
        {bits_.significand, static_cast<std::uint16_t>(bits_.signExponent ^ 0x8000)});
  }
  constexpr X87Extended magnitude() const {
    return X87Extended(
        {bits_.significand, static_cast<std::uint16_t>(bits_.signExponent & 0x7FFF)});
  }

  // Each operation on the unit runs under the numbers' settings (see
  // settings_scope.h); what it met is read from its result's bits.
  friend X87Extended multiply(X87Extended a, X87Extended b, ArithmeticFlags& flags) {
    X87Extended product;
    {
      const UnitScope scope;
      long double x = a.onUnit();
      long double y = b.onUnit();
      fence(x, y);
      long double result = x * y;
      fence(result);
      product = fromLongDouble(result);
    }
    return checked(product, a, b, flags);
  }
  friend X87Extended divide(X87Extended a, X87Extended b, ArithmeticFlags& flags) {
    X87Extended quotient;
    {
      const UnitScope scope;
      long double x = a.onUnit();
      long double y = b.onUnit();
      fence(x, y);
      long double result = x / y;
      fence(result);
      quotient = fromLongDouble(result);
    }
    if (b.isZero() && a.isFinite() && !a.isZero() && !isInvalidOperand(a.bits())) {
      flags |= divideByZeroFlag;
      return quotient;
    }
    return checked(quotient, a, b, flags);
  }

  X87Extended timesTenPlus(unsigned digit, ArithmeticFlags& flags) const {
    X87Extended sum;
    {
      const UnitScope scope;
      long double x = onUnit();
      long double addend = static_cast<long double>(digit);  // exact
      fence(x, addend);
      long double result = x * 10.0L;
      fence(result);
      result += addend;
      fence(result);
      sum = fromLongDouble(result);
    }
    if (!sum.isFinite()) {
      if (isInvalidOperand(bits_)) {
        flags |= invalidOperationFlag;
      } else if (isFinite()) {
        flags |= overflowFlag;  // a product beyond the range stays infinite in the sum
      }
    }
    return sum;
  }

  std::uint64_t roundedToUnsigned() const {
    const UnitScope scope;
    long double x = onUnit();
    fence(x);
    std::int64_t result;
    __asm__ volatile("fistpll %0" : "=m"(result) : "t"(x) : "st", "memory");
    return static_cast<std::uint64_t>(result);
  }

  double toDouble(ArithmeticFlags& flags) const {
    double narrowed;
    if (soft::narrowToNormalDouble(bits_, narrowed)) return narrowed;
    return toOtherDouble(flags);
  }

  // In integers, as the software arithmetic compares: the unit's
  // comparisons raise its denormal flag, and order values the same way.
  friend bool operator==(X87Extended a, X87Extended b) { return soft(a) == soft(b); }
  friend bool operator<(X87Extended a, X87Extended b) { return soft(a) < soft(b); }
  friend bool operator>(X87Extended a, X87Extended b) { return soft(a) > soft(b); }
  friend bool operator<=(X87Extended a, X87Extended b) { return soft(a) <= soft(b); }
  friend bool operator>=(X87Extended a, X87Extended b) { return soft(a) >= soft(b); }

 private:
  constexpr explicit X87Extended(ExtendedBits bits) : bits_(bits) {}

  static constexpr SoftExtended soft(X87Extended value) {
    return SoftExtended::fromBits(value.bits_);
  }

  // The image is laid out as the unit stores it (significand, then sign and
  // exponent), so its bytes are the value's: built whole, padding included,
  // and loaded in one piece.
  long double onUnit() const {
    static_assert(offsetof(ExtendedBits, signExponent) == 8);
#if __SIZEOF_LONG_DOUBLE__ == 16
    struct Image {
      std::uint64_t significand;
      std::uint64_t signExponent;
    };
    const Image image{bits_.significand, bits_.signExponent};
#else
    struct Image {
      std::uint32_t significandLow;
      std::uint32_t significandHigh;
      std::uint32_t signExponent;
    };
    const Image image{static_cast<std::uint32_t>(bits_.significand),
                      static_cast<std::uint32_t>(bits_.significand >> 32), bits_.signExponent};
#endif
    static_assert(sizeof image == sizeof(long double));
    long double value;
    std::memcpy(&value, &image, sizeof value);
    return value;
  }

  // Every value outside the normal doubles': a zero, and a normal value
  // that stores silently in integers, beyond and below the doubles' normal
  // exponents; the rest on the unit.
  [[gnu::noinline]] double toOtherDouble(ArithmeticFlags& flags) const {
    double narrowed;
    if (soft::narrowToFiniteDouble(bits_, narrowed)) return narrowed;
    if (isZero()) return std::bit_cast<double>(std::uint64_t{bits_.signExponent} >> 15 << 63);
    notePath(NumberPath::storeOnTheUnit);
    // Below the threshold is every value that stores silently; the one
    // comparison is unordered for a NaN and for a refused encoding.
    const SoftExtended size = soft(magnitude());
    if (size < SoftExtended::fromBits(doubleOverflowThreshold)) {
      // Below the double's normal range the unit denormalizes through a
      // microcode assist, slower than the whole conversion otherwise.
      constexpr ExtendedBits smallestNormalDouble{std::uint64_t{1} << 63,
                                                  extendedExponentBias - 1022};
      if (size < SoftExtended::fromBits(smallestNormalDouble) && !isZero()) {
        return belowNormalDouble(bits_);
      }
      return onTheUnit();
    }
    if (isInvalidOperand(bits_)) {
      flags |= invalidOperationFlag;
    } else if (isFinite()) {
      flags |= overflowFlag;
    }
    return onTheUnit();
  }

  // The unit's own store of the value to a double.
  double onTheUnit() const {
    const UnitScope scope;
    long double x = onUnit();
    fence(x);
    double stored = static_cast<double>(x);
    fence(stored);
    return stored;
  }

  // A value below the smallest normal double as the store rounds it, by
  // the software arithmetic's rounding to a double, which the unit's agrees
  // with bit for bit.
  static double belowNormalDouble(ExtendedBits bits) {
    return std::bit_cast<double>(
        soft::doubleBits(soft::unpackFinite(bits), (bits.signExponent & 0x8000) != 0));
  }

  // Only a result that is not finite can come from a refused operand, an
  // invalid operation or an overflow.
  static X87Extended checked(X87Extended result, X87Extended a, X87Extended b,
                             ArithmeticFlags& flags) {
    if (result.isFinite()) return result;
    if (isInvalidOperand(a.bits()) || isInvalidOperand(b.bits())) {
      flags |= invalidOperationFlag;
    } else if (result.isNan()) {
      if (!a.isNan() && !b.isNan()) flags |= invalidOperationFlag;
    } else if (a.isFinite() && b.isFinite()) {
      flags |= overflowFlag;
    }
    return result;
  }

  ExtendedBits bits_{0, 0};
};

}  // namespace max3
