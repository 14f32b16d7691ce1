// The 80-bit extended value's memory image, and the status flags that its
// arithmetic reports, as the x87 unit's status word does.
#pragma once

#include <cstdint>

namespace max3 {

// Sign, 15-bit exponent biased by 16383, 64-bit significand with an
// explicit integer bit; as the x87 unit stores it.
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

inline constexpr int extendedExponentBias = 16383;

// The smallest magnitude that a store to a double overflows:
// 2^1024 - 2^970, half way between the largest double and 2^1024.
inline constexpr ExtendedBits doubleOverflowThreshold{0xFFFF'FFFF'FFFF'FC00u,
                                                      extendedExponentBias + 1023};

// Faults an operation met, gathered by the caller until it checks them.
// Underflow and inexact results are never reported: they pass silently.
using ArithmeticFlags = std::uint8_t;
inline constexpr ArithmeticFlags invalidOperationFlag = 1;
inline constexpr ArithmeticFlags divideByZeroFlag = 2;
inline constexpr ArithmeticFlags overflowFlag = 4;

// Encodings the x87 unit has no value for: an exponent that is not zero
// with the integer bit clear (unnormals, pseudo-infinities, pseudo-NaNs).
// An operation on one gives the default NaN, with an invalid operation.
constexpr bool isNonCanonical(ExtendedBits bits) {
  const int field = bits.signExponent & 0x7FFF;
  return field != 0 && (bits.significand >> 63) == 0;
}

// A NaN whose quiet bit is clear: an operation on one gives it quieted,
// with an invalid operation.
constexpr bool isSignalingNan(ExtendedBits bits) {
  const int field = bits.signExponent & 0x7FFF;
  const bool integerBit = (bits.significand >> 63) != 0;
  const bool quiet = ((bits.significand >> 62) & 1) != 0;
  return field == 0x7FFF && integerBit && !quiet && (bits.significand << 2) != 0;
}

// Encodings the x87 unit refuses as operands, with an invalid operation:
// the non-canonical ones and signaling NaNs.
constexpr bool isInvalidOperand(ExtendedBits bits) {
  return isNonCanonical(bits) || isSignalingNan(bits);
}

}  // namespace max3
