// Which way a number went, for the tests: each fast path and each fall-back
// counts itself where a test build asks for it (MAX3_PATH_PROBES), so that a
// test can tell a fast path that ran from one that quietly gave up. In the
// program a probe is nothing at all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace max3 {

enum class NumberPath : std::uint8_t {
  // Reading a token.
  readShortInIntegers,         // 1 to 19 digits, a point perhaps, no exponent
  readShortByTheDoubleUnit,    // the same to store, where the double unit gives its double
  readScaledInIntegers,        // up to 19 digits and an exponent
  readScaledByTheDoubleUnit,   // the same to store, where the double unit gives its double
  readQuotientInIntegers,      // to store, either form: w / 10^f, w below 2^53, in integers alone
  readLongQuotientInIntegers,  // the same for a w from 2^53 on, where its screen tells the double
  readScaledUpInIntegers,      // up to 19 digits by 10^1 .. 10^511, to a normal double in one pass
  readTwentyDigitsInIntegers,  // to store, 20 digits at a scale of 0, their double from their value
  readLongInIntegers,          // more than 19 digits
  readStepByStep,              // the arithmetic digit by digit: any other text or value
  readRefusedUnread,           // a text too long for its positions, refused unread
  readStoredAsZero,            // to store: a value far below the doubles', not computed
  // Scaling in integers: a quotient by a table power at a tie, decided by
  // the division.
  divisionDecidesATie,
  // Storing to a double, on the x87 unit: a zero, a denormal encoding, an
  // infinity, a NaN, a refused encoding or an overflow.
  storeOnTheUnit,
  // Writing a field.
  fieldDirect,            // straight from the value times 10^decimals
  fieldDirectNearAHalf,   // the same below 10, near a half, by the digit rule
  fieldShortInRegisters,  // from the decimal form, up to 8 digits and 16 bytes
  fieldWideInText,        // from the decimal form, more than 8 digits
  fieldOfAnInteger,       // an integer from 16 to below 10^17, straight from it
  fieldExponentInRegisters,
  fieldLaidOut,         // the general layout, byte by byte
  decimalInIntegers,    // the decimal form's scaling in integers
  decimalOfAnInteger,   // the decimal form of an integer of up to 17 digits, exact
  decimalInArithmetic,  // the decimal form's scaling in the arithmetic
  count
};

// The inline code of the numbers' headers differs with and without probes,
// so one binary must not hold both builds: every object compiled with these
// headers refers to its build's mark, and the two marks' objects both define
// max3NumbersBuildMark, so that a binary linking both fails to link, with that
// name in the message, instead of keeping one of each inline function.
#if defined(MAX3_PATH_PROBES) && MAX3_PATH_PROBES
extern "C" const char max3NumbersBuiltWithProbes;
[[gnu::used]] static const char* const numbersBuildReference = &max3NumbersBuiltWithProbes;
#else
extern "C" const char max3NumbersBuiltWithoutProbes;
[[gnu::used]] static const char* const numbersBuildReference = &max3NumbersBuiltWithoutProbes;
#endif

#if defined(MAX3_PATH_PROBES) && MAX3_PATH_PROBES
inline std::uint64_t pathCounts[static_cast<std::size_t>(NumberPath::count)] = {};
inline void notePath(NumberPath path) {
  ++pathCounts[static_cast<std::size_t>(path)];
}
#else
inline void notePath(NumberPath) {}
#endif

}  // namespace max3
