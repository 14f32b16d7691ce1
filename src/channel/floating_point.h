// The floating-point settings the numbers are computed under.
#pragma once

#include <cstdint>

namespace max3 {

// Invalid operation, division by zero and overflow fault; denormal,
// underflow and precision are masked; 64-bit significand; round to nearest.
// The unit itself runs with all three faults masked as well: the extended
// value type reads them from each operation and reports them as flags, so
// that each is seen at a definite point and not at the next waiting
// instruction.
inline constexpr std::uint16_t defaultControlWord = 0x1332;
inline constexpr std::uint16_t reportedFaultMasks = 0x000D;

// An empty register stack, clear status flags, and the settings above.
void resetFpu();

}  // namespace max3
