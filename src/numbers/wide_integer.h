// 128-bit steps on pairs of 64-bit words: the compiler's 128-bit integers
// where the target has them, 32-bit halves elsewhere.
#pragma once

#include <cstdint>

namespace max3 {

struct Words {
  std::uint64_t high;
  std::uint64_t low;
};

inline Words multiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide product = Wide{a} * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t middle1 = aHigh * bLow + (lowLow >> 32);
  const std::uint64_t middle2 = aLow * bHigh + (middle1 & 0xFFFFFFFFu);
  return {aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32),
          (middle2 << 32) | (lowLow & 0xFFFFFFFFu)};
#endif
}

// (high, low) / divisor, for a quotient that fits 64 bits (high < divisor)
// and a divisor whose top bit is set; the remainder goes to `remainder`.
inline std::uint64_t divideWide(Words dividend, std::uint64_t divisor, std::uint64_t& remainder) {
#if defined(__x86_64__)
  // The processor divides 128 by 64 bits in one instruction; the compiler's
  // 128-bit division would call a general routine.
  std::uint64_t quotient;
  __asm__("divq %[divisor]"
          : "=a"(quotient), "=d"(remainder)
          : "a"(dividend.low), "d"(dividend.high), [divisor] "rm"(divisor));
  return quotient;
#elif defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide value = (Wide{dividend.high} << 64) | dividend.low;
  remainder = static_cast<std::uint64_t>(value % divisor);
  return static_cast<std::uint64_t>(value / divisor);
#else
  std::uint64_t rest = dividend.high;
  std::uint64_t low = dividend.low;
  std::uint64_t quotient = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const bool carry = (rest >> 63) != 0;
    rest = (rest << 1) | (low >> 63);
    low <<= 1;
    quotient <<= 1;
    if (carry || rest >= divisor) {
      rest -= divisor;
      quotient |= 1;
    }
  }
  remainder = rest;
  return quotient;
#endif
}

}  // namespace max3
