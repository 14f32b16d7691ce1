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

// parseReal's value stored to a double, for a reader that stores at once,
// as the dialogue does: the same error position, the reading's flags, and
// the double and flags of the store. A value far below the doubles' range
// is not computed: it stores as a zero. 16 bytes, a double and one word,
// which the x86-64 calling convention hands back in two registers.
struct StoredReading {
  double value = 0;
  std::uint32_t errorPosition = 0;  // as parseReal's; at most maxTextLength + 1
  ArithmeticFlags readFlags = 0;
  ArithmeticFlags storeFlags = 0;  // the overflow of a value beyond the double range
  // Set, so that the second word comes back whole, with no bits to keep.
  std::uint16_t unused = 0;
};
static_assert(sizeof(StoredReading) == 16, "a double and one word");
StoredReading parseRealToStore(const std::uint8_t* text, std::uint32_t length);

}  // namespace max3
