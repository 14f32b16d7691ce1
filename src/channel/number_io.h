// Reading and writing numbers on the channels: the glue between the number
// stages (parse_real.h, format_fixed.h) and the text channels.
#pragma once

#include <cstdint>

#include "numbers.h"
#include "text_channel.h"

namespace max3 {

inline constexpr std::uint32_t maxTokenLength = 64;
inline constexpr std::uint8_t largestBlank = 32;

struct ReadNumber {
  double value = 0;
  ArithmeticFlags readFlags = 0;   // overflow: the token is beyond the extended range
  ArithmeticFlags storeFlags = 0;  // overflow: its value is beyond the double range
};

// Skips blanks (bytes 0 to 32), takes one token of at most 64 bytes and
// returns its value stored as a double (parseRealToStore). A token that is
// no number records 106; one beyond the extended range records nothing and
// comes back with the reading's overflow flag. At the end of input:
// positive zero.
ReadNumber readReal(TextChannel& channel);

// Consumes input through the next LF, or up to the end of input.
void skipLine(TextChannel& channel);

// The field of formatFixed for a stored double, appended with writePadded
// at the full width.
TextChannel& writeFixed(TextChannel& channel, double x, std::int32_t width, std::int32_t decimals);

}  // namespace max3
