// A check that stops a fuzz run with a message; fuzz_support.cpp puts the
// failure model in place before the first input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace max3::fuzzing {

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "property violated: %.*s [%.*s]\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

}  // namespace max3::fuzzing
