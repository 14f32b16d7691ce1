// The value of a number token's text, by the digit-by-digit extended
// arithmetic: the reading stage, apart from any channel.
#pragma once

#include <cstdint>

#include "extended.h"

struct max3_reading;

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
// which the x86-64 calling convention hands back in two registers; a
// reading with no error and no flag gives a word of 0, set at once.
struct StoredReading {
  double value = 0;
  // The error position (as parseReal's; at most maxTextLength + 1) in the
  // low 32 bits, the reading's flags in the next 8, the store's (the
  // overflow of a value beyond the double range) in the 8 above them.
  std::uint64_t outcome = 0;

  static constexpr StoredReading of(double value, std::uint32_t errorPosition,
                                    ArithmeticFlags readFlags, ArithmeticFlags storeFlags) {
    return {value,
            errorPosition | std::uint64_t{readFlags} << 32 | std::uint64_t{storeFlags} << 40};
  }
  constexpr std::uint32_t errorPosition() const { return static_cast<std::uint32_t>(outcome); }
  constexpr ArithmeticFlags readFlags() const {
    return static_cast<ArithmeticFlags>(outcome >> 32);
  }
  constexpr ArithmeticFlags storeFlags() const {
    return static_cast<ArithmeticFlags>(outcome >> 40);
  }
};
static_assert(sizeof(StoredReading) == 16, "a double and one word");
// A short token may be stored by the double unit's own quotient or product
// (double_unit.h), which needs the unit's settings to be the numbers' own:
// the program loads them at start and keeps them.
StoredReading parseRealToStore(const std::uint8_t* text, std::uint32_t length);
// The same for a caller whose settings may be any: in integers, the double
// unit taking only the integers and products it computes exactly.
StoredReading parseRealToStoreInIntegers(const std::uint8_t* text, std::uint32_t length);
// That reading handed on where a C caller wants it (c_reading.h): the
// double in `value`, and the status. Never by the double unit, whose
// settings would have to be read first (a read of MXCSR costs more than
// the unit saves) and may be any.
int readDoubleTo(const std::uint8_t* text, std::uint32_t length, double& value) noexcept;

// In a text of many numbers, a token ends at its first byte of this or
// below (a blank, a line end, a byte 26), as the input's reading has it.
inline constexpr std::uint8_t largestTokenEnd = 32;

// The token that starts at `text` (a byte above largestTokenEnd), up to its
// end or to `limit` (at most maxTextLength bytes on), read as parseReal and
// parseRealToStoreInIntegers read it alone; `tokenEnd` is set past it. The
// commonest token, a sign and digits with a point perhaps, is read as its
// scan finds its end; any other once its end is found.
ParseResult parseRealToken(const std::uint8_t* text, const std::uint8_t* limit,
                           const std::uint8_t*& tokenEnd);
// The same token's reading written where a C caller wants it, the cursor
// moved past the token (c_reading.h): no copy of the reading made.
int readRealTokenTo(const std::uint8_t* text, const std::uint8_t* limit, const char*& cursor,
                    max3_reading& reading) noexcept;
StoredReading parseRealTokenToStoreInIntegers(const std::uint8_t* text, const std::uint8_t* limit,
                                              const std::uint8_t*& tokenEnd);
int readDoubleTokenTo(const std::uint8_t* text, const std::uint8_t* limit, const char*& cursor,
                      double& value) noexcept;

}  // namespace max3
