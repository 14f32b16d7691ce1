// The floating-point settings the numbers are computed under; the
// channels' start-up asks the platform to load them.
#pragma once

#include <cstdint>

namespace max3 {

// The x87 control word the numbers are computed under: 64-bit significand,
// round to nearest; denormal, underflow and precision masked; invalid
// operation, division by zero and overflow unmasked, to fault.
inline constexpr std::uint16_t defaultControlWord = 0x1332;

// The faults it leaves unmasked are the ones the extended value type
// reports, as flags read from each operation, so that each is seen at a
// definite point and not at the next waiting instruction: the unit itself
// runs with them masked as well.
inline constexpr std::uint16_t reportedFaults = ~defaultControlWord & 0x003F;
static_assert(reportedFaults == 0x0001 + 0x0004 + 0x0008,
              "invalid operation, division by zero and overflow");
inline constexpr std::uint16_t unitControlWord = defaultControlWord | reportedFaults;

}  // namespace max3
