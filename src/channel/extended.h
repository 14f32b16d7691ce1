// The 80-bit extended value: sign, 15-bit exponent biased by 16383, 64-bit
// significand with an explicit integer bit. Every operation rounds to nearest,
// ties to even, to a 64-bit significand. Overflow, division by zero and
// invalid operations raise the failure model's floating-point failures at the
// operation that causes them; underflow and inexact results pass silently.
//
// This implementation runs on the x87 unit through `long double`.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace max3 {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "max3 needs long double to be the x87 80-bit extended format "
              "(64-bit significand); this compiler or target uses another format");

// The value's memory image, as the x87 unit stores it.
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

namespace detail {
[[noreturn]] void raiseOverflow();
[[noreturn]] void raiseInvalidOperation();
[[noreturn]] void raiseZeroDivide();
}  // namespace detail

class Extended {
 public:
  static constexpr int exponentBias = 16383;

  constexpr Extended() = default;

  static Extended fromBits(ExtendedBits bits) {
    long double value = 0;
    std::memcpy(&value, &bits.significand, sizeof bits.significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &bits.signExponent, 2);
    return Extended(value);
  }
  static constexpr Extended fromDouble(double value) { return Extended(value); }
  // Exact for every 64-bit integer.
  static constexpr Extended fromInteger(std::uint64_t value) {
    return Extended(static_cast<long double>(value));
  }
  static constexpr Extended infinity() {
    return Extended(std::numeric_limits<long double>::infinity());
  }

  ExtendedBits bits() const {
    ExtendedBits bits{};
    std::memcpy(&bits.significand, &value_, sizeof bits.significand);
    std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&value_) + 8, 2);
    return bits;
  }
  int biasedExponent() const { return bits().signExponent & 0x7FFF; }
  bool signBit() const { return __builtin_signbit(value_) != 0; }
  bool isZero() const { return value_ == 0; }
  bool isNan() const { return value_ != value_; }
  bool isInfinite() const { return __builtin_isinf(value_) != 0; }
  bool isFinite() const { return __builtin_isfinite(value_); }

  Extended negated() const { return Extended(-value_); }
  Extended magnitude() const { return Extended(__builtin_fabsl(value_)); }

  friend Extended operator*(Extended a, Extended b) { return checked(a.value_ * b.value_, a, b); }
  friend Extended operator/(Extended a, Extended b) {
    if (b.isZero() && a.isFinite() && !a.isZero()) detail::raiseZeroDivide();
    return checked(a.value_ / b.value_, a, b);
  }
  friend Extended operator+(Extended a, Extended b) { return checked(a.value_ + b.value_, a, b); }
  friend Extended operator-(Extended a, Extended b) { return checked(a.value_ - b.value_, a, b); }

  // One digit step of decimal accumulation: the product and the sum are
  // rounded separately.
  Extended timesTenPlus(unsigned digit) const {
    const long double result = value_ * 10.0L + static_cast<long double>(digit);
    // A product beyond the range stays infinite in the sum.
    if (!__builtin_isfinite(result) && isFinite()) detail::raiseOverflow();
    return Extended(result);
  }

  // Rounded to an integer, to nearest with ties to even, for a value from 0
  // to below 2^63: the unit's store to a 64-bit integer rounds that way.
  std::uint64_t roundedToUnsigned() const {
    std::int64_t result;
    __asm__("fistpll %0" : "=m"(result) : "t"(value_) : "st");
    return static_cast<std::uint64_t>(result);
  }

  // Store into a double: nearest, ties to even, denormals below the normal
  // range; a finite magnitude from 2^1024 - 2^970 on overflows.
  double toDouble() const {
    if (isFinite() && magnitude().value_ >= doubleOverflowThreshold) detail::raiseOverflow();
    return static_cast<double>(value_);
  }

  friend bool operator==(Extended a, Extended b) { return a.value_ == b.value_; }
  friend bool operator<(Extended a, Extended b) { return a.value_ < b.value_; }
  friend bool operator>(Extended a, Extended b) { return a.value_ > b.value_; }
  friend bool operator<=(Extended a, Extended b) { return a.value_ <= b.value_; }
  friend bool operator>=(Extended a, Extended b) { return a.value_ >= b.value_; }

 private:
  static constexpr long double doubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

  constexpr explicit Extended(long double value) : value_(value) {}

  static Extended checked(long double result, Extended a, Extended b) {
    if (__builtin_isfinite(result)) return Extended(result);
    if (result != result) {
      if (!a.isNan() && !b.isNan()) detail::raiseInvalidOperation();
    } else if (a.isFinite() && b.isFinite()) {
      detail::raiseOverflow();
    }
    return Extended(result);
  }

  long double value_ = 0;
};

}  // namespace max3
