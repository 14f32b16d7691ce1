// The number paths a piece of work took, from the probes the number tests'
// build of the numbers counts with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "path_probe.h"

static_assert(MAX3_PATH_PROBES, "the number tests link the numbers built with their probes");

namespace max3::testing {

class PathCounts {
 public:
  PathCounts() { std::copy(std::begin(pathCounts), std::end(pathCounts), before_.begin()); }
  std::uint64_t taken(NumberPath path) const {
    const auto i = static_cast<std::size_t>(path);
    return pathCounts[i] - before_[i];
  }

 private:
  std::array<std::uint64_t, static_cast<std::size_t>(NumberPath::count)> before_{};
};

}  // namespace max3::testing
