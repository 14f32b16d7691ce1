// Shared set-up of the fuzz targets: the failure model in place, as in the
// program, and a check that stops the run with a message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "failure/failure.h"
#include "platform/platform.h"

namespace max3::fuzzing {

inline void setUp() {
  platform::snapshotModules();
  resetFpu();
  setupFailureModel();
}

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "property violated: %.*s [%.*s]\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

}  // namespace max3::fuzzing
