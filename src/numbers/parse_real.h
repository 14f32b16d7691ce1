// The value of a number token's text, by the digit-by-digit extended
// arithmetic: the reading stage, apart from any channel.
#pragma once

#include <cstdint>

#include "numbers/extended.h"

namespace max3 {

// The longest text parseReal takes; beyond it the text is no number.
inline constexpr std::uint32_t maxTextLength = 0x7FFFFFFF;

struct ParseResult {
  Extended value;
  // 0 when the whole text is a number; otherwise the 1-based position of the
  // first character that does not fit, or length + 1 where more was needed.
  std::int64_t errorPosition = 0;
  // The overflow of a value beyond the extended range, from the scaling.
  ArithmeticFlags flags = 0;
};

ParseResult parseReal(const std::uint8_t* text, std::uint32_t length);

// The same error position and flags, and a value that stores to a double
// with the same bits and flags as parseReal's: for a reader that stores at
// once, as the dialogue does. A value far below the doubles' range is then
// not computed: it stores as a zero.
ParseResult parseRealToStore(const std::uint8_t* text, std::uint32_t length);

}  // namespace max3
