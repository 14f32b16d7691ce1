// Test helpers for raised failures.
#pragma once

#include <string>

#include "failure/failure.h"

namespace max3::testing {

// The class name of the failure that `operation` raises, or "nothing"; the
// failure is released.
template <class Operation>
std::string raisedBy(Operation&& operation) {
  try {
    operation();
  } catch (TObject* failure) {
    const FailureHolder holder(failure);
    return failure->className();
  }
  return "nothing";
}

}  // namespace max3::testing
