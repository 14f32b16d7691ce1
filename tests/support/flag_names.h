// The failure class that a set of arithmetic flags stands for, for the
// number tests, which run without the failure model: invalid operation
// first, then division by zero, then overflow. The failure tests hold the
// failure model's raising to this same table.
#pragma once

#include <string>

#include "extended_bits.h"

namespace max3::testing {

inline std::string failureClassFor(ArithmeticFlags flags) {
  if ((flags & invalidOperationFlag) != 0) return "EInvalidOp";
  if ((flags & divideByZeroFlag) != 0) return "EZeroDivide";
  if ((flags & overflowFlag) != 0) return "EOverflow";
  return "nothing";
}

}  // namespace max3::testing
