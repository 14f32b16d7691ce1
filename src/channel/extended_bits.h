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

namespace detail {
[[noreturn]] void raiseOverflow();
[[noreturn]] void raiseInvalidOperation();
[[noreturn]] void raiseZeroDivide();
}  // namespace detail

}  // namespace max3
