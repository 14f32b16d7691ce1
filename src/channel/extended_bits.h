// What both implementations of the extended value share: its memory image
// and the failures its operations raise.
//
// The 80-bit extended value: sign, 15-bit exponent biased by 16383, 64-bit
// significand with an explicit integer bit. Every operation rounds to
// nearest, ties to even, to a 64-bit significand. Overflow, division by zero
// and invalid operations raise the failure model's floating-point failures
// at the operation that causes them; underflow and inexact results pass
// silently.
#pragma once

#include <cstdint>

namespace max3 {

// The value's memory image, as the x87 unit stores it.
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

// Encodings the x87 unit refuses as operands, with an invalid operation:
// the non-canonical ones (an exponent that is not zero with the integer bit
// clear: unnormals, pseudo-infinities, pseudo-NaNs) and signaling NaNs.
constexpr bool isInvalidOperand(ExtendedBits bits) {
  const int field = bits.signExponent & 0x7FFF;
  const bool integerBit = (bits.significand >> 63) != 0;
  if (field != 0 && !integerBit) return true;
  const bool quiet = ((bits.significand >> 62) & 1) != 0;
  return field == 0x7FFF && !quiet && (bits.significand << 2) != 0;
}

namespace detail {
[[noreturn]] void raiseOverflow();
[[noreturn]] void raiseInvalidOperation();
[[noreturn]] void raiseZeroDivide();
}  // namespace detail

}  // namespace max3
