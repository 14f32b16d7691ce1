// Reading real numbers from the input channel.
#pragma once

#include <cstdint>

#include "channel/extended.h"
#include "channel/text_channel.h"

namespace max3 {

inline constexpr std::uint32_t maxTokenLength = 64;
inline constexpr std::uint8_t largestBlank = 32;
// The longest text parseReal takes; beyond it the text is no number.
inline constexpr std::uint32_t maxTextLength = 0x7FFFFFFF;

struct ParseResult {
  Extended value;
  // 0 when the whole text is a number; otherwise the 1-based position of the
  // first character that does not fit, or length + 1 where more was needed.
  std::int64_t errorPosition = 0;  // up to 2^32: a text may fill 32 bits
};

// The value of one token's text, by the digit-by-digit extended arithmetic.
ParseResult parseReal(const std::uint8_t* text, std::uint32_t length);

// Skips blanks (bytes 0 to 32), takes one token of at most 64 bytes and
// returns its value. A token that is no number records 106; one beyond the
// extended range raises EOverflow. At end of input: positive zero.
Extended readReal(TextChannel& channel);

// Consumes input through the next LF, or up to the end of input.
void skipLine(TextChannel& channel);

// The value as a double (nearest, ties to even); raises EOverflow for a
// finite magnitude of 2^1024 - 2^970 or more.
inline double storeAsDouble(Extended value) {
  return value.toDouble();
}

}  // namespace max3
