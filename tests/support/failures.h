// Test helpers for raised failures and arithmetic flags.
#pragma once

#include <string>

#include "extended_bits.h"
#include "failure.h"

namespace max3::testing {

// The class name of the failure that `operation` raises, or "nothing".
template <class Operation>
std::string raisedBy(Operation&& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return classNameOf(failure.type);
  }
  return "nothing";
}

// The class of the failure that `flags` raise, or "nothing".
inline std::string raisedFor(ArithmeticFlags flags) {
  return raisedBy([flags] { raiseOnFlags(flags); });
}

}  // namespace max3::testing
