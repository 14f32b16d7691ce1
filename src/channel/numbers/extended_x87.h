// The extended value on the x87 unit, through `long double`. The unit runs
// with its faults masked (see floating_point.h); each operation reads the
// three that count from its operands and result.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "channel/numbers/extended_bits.h"
#include "channel/numbers/soft_arithmetic.h"

namespace max3 {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "max3 needs long double to be the x87 80-bit extended format "
              "(64-bit significand); this compiler or target uses another format");

class X87Extended {
 public:
  static constexpr int exponentBias = extendedExponentBias;

  constexpr X87Extended() = default;

  // The image is laid out as the unit stores it (significand, then sign and
  // exponent), so its bytes are the value's: built whole, padding included,
  // and loaded in one piece, straight from a table or from registers.
  static X87Extended fromBits(const ExtendedBits& bits) {
    static_assert(offsetof(ExtendedBits, signExponent) == 8);
#if __SIZEOF_LONG_DOUBLE__ == 16
    struct Image {
      std::uint64_t significand;
      std::uint64_t signExponent;
    };
    const Image image{bits.significand, bits.signExponent};
#else
    struct Image {
      std::uint32_t significandLow;
      std::uint32_t significandHigh;
      std::uint32_t signExponent;
    };
    const Image image{static_cast<std::uint32_t>(bits.significand),
                      static_cast<std::uint32_t>(bits.significand >> 32), bits.signExponent};
#endif
    return X87Extended(std::bit_cast<long double>(image));
  }
  static constexpr X87Extended fromDouble(double value) {
    return X87Extended(value);
  }
  // A value the unit holds already, such as a table's long double.
  static constexpr X87Extended fromLongDouble(long double value) {
    return X87Extended(value);
  }
  static constexpr X87Extended fromInteger(std::uint64_t value) {
    return X87Extended(static_cast<long double>(value));
  }
  static constexpr X87Extended infinity() {
    return X87Extended(std::numeric_limits<long double>::infinity());
  }

  ExtendedBits bits() const {
    ExtendedBits bits{};
    std::memcpy(&bits.significand, &value_, sizeof bits.significand);
    std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&value_) + 8, 2);
    return bits;
  }
  int biasedExponent() const {
    return bits().signExponent & 0x7FFF;
  }
  bool signBit() const {
    return __builtin_signbit(value_) != 0;
  }
  bool isZero() const {
    return value_ == 0;
  }
  // From the encoding, so that the non-canonical ones are classed as the
  // software arithmetic classes them.
  bool isNan() const {
    return biasedExponent() == 0x7FFF && (bits().significand << 1) != 0;
  }
  bool isInfinite() const {
    return biasedExponent() == 0x7FFF && (bits().significand << 1) == 0;
  }
  bool isFinite() const {
    return biasedExponent() != 0x7FFF;
  }

  X87Extended negated() const {
    return X87Extended(-value_);
  }
  X87Extended magnitude() const {
    return X87Extended(__builtin_fabsl(value_));
  }

  friend X87Extended multiply(X87Extended a, X87Extended b, ArithmeticFlags& flags) {
    return checked(a.value_ * b.value_, a, b, flags);
  }
  friend X87Extended divide(X87Extended a, X87Extended b, ArithmeticFlags& flags) {
    const long double quotient = a.value_ / b.value_;
    if (b.isZero() && a.isFinite() && !a.isZero() && !isInvalidOperand(a.bits())) {
      flags |= divideByZeroFlag;
      return X87Extended(quotient);
    }
    return checked(quotient, a, b, flags);
  }

  X87Extended timesTenPlus(unsigned digit, ArithmeticFlags& flags) const {
    const long double result = value_ * 10.0L + static_cast<long double>(digit);
    if (!__builtin_isfinite(result)) {
      if (isInvalidOperand(bits())) {
        flags |= invalidOperationFlag;
      } else if (isFinite()) {
        flags |= overflowFlag;  // a product beyond the range stays infinite in the sum
      }
    }
    return X87Extended(result);
  }

  std::uint64_t roundedToUnsigned() const {
    std::int64_t result;
    __asm__("fistpll %0" : "=m"(result) : "t"(value_) : "st");
    return static_cast<std::uint64_t>(result);
  }

  double toDouble(ArithmeticFlags& flags) const {
    // Below the threshold is every value that stores silently; the one
    // comparison is unordered for a NaN and for a refused encoding.
    const long double size = __builtin_fabsl(value_);
    if (size < doubleOverflowThreshold) {
      // Below the double's normal range the unit denormalizes through a
      // microcode assist, slower than the whole conversion otherwise.
      if (size < smallestNormalDouble && size != 0) return belowNormalDouble(bits());
      return static_cast<double>(value_);
    }
    if (isInvalidOperand(bits())) {
      flags |= invalidOperationFlag;
    } else if (isFinite()) {
      flags |= overflowFlag;
    }
    return static_cast<double>(value_);
  }

  friend bool operator==(X87Extended a, X87Extended b) {
    return a.value_ == b.value_;
  }
  friend bool operator<(X87Extended a, X87Extended b) {
    return a.value_ < b.value_;
  }
  friend bool operator>(X87Extended a, X87Extended b) {
    return a.value_ > b.value_;
  }
  friend bool operator<=(X87Extended a, X87Extended b) {
    return a.value_ <= b.value_;
  }
  friend bool operator>=(X87Extended a, X87Extended b) {
    return a.value_ >= b.value_;
  }

 private:
  static constexpr long double doubleOverflowThreshold = 0x1.fffffffffffff8p1023L;
  static constexpr long double smallestNormalDouble = 0x1p-1022L;

  // A value below the smallest normal double as the store rounds it, by
  // the software arithmetic's rounding to a double, which the unit's agrees
  // with bit for bit.
  static double belowNormalDouble(ExtendedBits bits) {
    return std::bit_cast<double>(
        soft::doubleBits(soft::unpackFinite(bits), (bits.signExponent & 0x8000) != 0));
  }

  constexpr explicit X87Extended(long double value) : value_(value) {}

  // Only a result that is not finite can come from a refused operand, an
  // invalid operation or an overflow.
  static X87Extended checked(long double result, X87Extended a, X87Extended b,
                             ArithmeticFlags& flags) {
    if (__builtin_isfinite(result)) return X87Extended(result);
    if (isInvalidOperand(a.bits()) || isInvalidOperand(b.bits())) {
      flags |= invalidOperationFlag;
    } else if (result != result) {
      if (!a.isNan() && !b.isNan()) flags |= invalidOperationFlag;
    } else if (a.isFinite() && b.isFinite()) {
      flags |= overflowFlag;
    }
    return X87Extended(result);
  }

  long double value_ = 0;
};

}  // namespace max3
