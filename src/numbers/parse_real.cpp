#include "numbers/parse_real.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "numbers/integer_steps.h"
#include "numbers/path_probe.h"
#include "numbers/power_of_ten.h"
#include "numbers/token_scan.h"

namespace max3 {
namespace {

// Up to this, one more digit step v * 10 + d keeps the digits' value an
// integer that fits 64 bits: exact. 19 digits always fit: 10^19 - 1 is
// below 2^64 = 1.8 * 10^19.
constexpr std::uint64_t largestExact = (UINT64_MAX - 9) / 10;
constexpr std::int64_t digitsThatAlwaysFit = 19;

// The reference way, for every text and value: the digits' value by steps
// v <- v * 10 + d (exact while v is an integer that fits 64 bits, then each
// step rounded in the arithmetic), scaled by scaleByPowerOfTen, then the
// sign. A text that is no number gives the value of the digits scanned
// before its error, unscaled and unsigned.
[[gnu::noinline]] ParseResult readStepByStep(const TokenScan& scan) {
  notePath(NumberPath::readStepByStep);
  ArithmeticFlags flags = 0;
  // Up to 19 digits every step is exact: the scan's integer is their value.
  std::uint64_t integer = scan.digits <= digitsThatAlwaysFit ? scan.integer : 0;
  const std::uint8_t* const from =
      scan.digits <= digitsThatAlwaysFit ? scan.digitsStop : scan.digitsStart;
  bool exact = true;
  Extended value;
  for (const std::uint8_t* at = from; at != scan.digitsStop; ++at) {
    if (*at == '.') continue;
    const unsigned digit = static_cast<unsigned>(*at) - '0';
    if (exact && integer <= largestExact) {
      integer = integer * 10 + digit;
      continue;
    }
    if (exact) {
      value = Extended::fromInteger(integer);
      exact = false;
    }
    value = value.timesTenPlus(digit, flags);
  }
  if (exact) value = Extended::fromInteger(integer);
  if (scan.errorPosition != 0) return {value, scan.errorPosition, flags};
  value = scaleByPowerOfTen(value, scan.scale, flags);
  return {scan.negative ? value.negated() : value, 0, flags};
}

// The value of the eight digits at p, the first the most significant; false
// where a byte is no digit. Each step joins neighbours in one word: pairs,
// then fours, then the eight.
bool eightDigitsAt(const std::uint8_t* p, std::uint64_t& value) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  constexpr std::uint64_t highNibbles = 0xF0F0'F0F0'F0F0'F0F0u;
  constexpr std::uint64_t zeros = 0x3030'3030'3030'3030u;
  // A byte is a digit when it and the byte 6 above it are both 0x3_. A carry
  // out of a byte comes only from one that is no digit.
  if ((word & highNibbles) != zeros || ((word + 0x0606'0606'0606'0606u) & highNibbles) != zeros)
    return false;
  const std::uint64_t digits = word - zeros;
  const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF'00FF'00FF'00FFu;
  const std::uint64_t fours = (pairs * 100 + (pairs >> 16)) & 0x0000'FFFF'0000'FFFFu;
  value = (fours & 0xFFFF'FFFFu) * 10'000 + (fours >> 32);
  return true;
}

// More than 19 digits in integers: the same steps as readStepByStep, while
// every result stays in the normal range; false where one would leave it.
bool longDigitsInIntegers(const MantissaScan& scan, std::int32_t scale, Unpacked& value) {
  const std::uint8_t* from = scan.digitsStart;
  const std::uint8_t* const to = scan.digitsStop;
  // The first 19 digits always fit: eight at a time while no point is
  // among them, then one by one.
  std::uint64_t integer = 0;
  int count = 0;
  std::uint64_t eight;
  while (count < 16 && eightDigitsAt(from, eight)) {
    integer = integer * 100'000'000 + eight;
    from += 8;
    count += 8;
  }
  for (; count < digitsThatAlwaysFit; ++from) {
    const unsigned digit = static_cast<unsigned>(*from) - '0';
    if (digit <= 9) {
      integer = integer * 10 + digit;
      ++count;
    }
  }
  for (; from != to && integer <= largestExact; ++from) {
    if (*from != '.') integer = integer * 10 + (*from - '0');
  }
  value = soft::unpackInteger(integer);
  for (; from != to; ++from) {
    if (*from != '.' && !timesTenPlusInIntegers(value, static_cast<unsigned>(*from - '0')))
      return false;
  }
  return scaleInIntegers(value, scale);
}

// A value of the normal range that a path in integers computed: signed and
// packed, with no error and no flag.
[[gnu::always_inline]] inline ParseResult readPacked(Unpacked value, bool negative,
                                                     NumberPath path) {
  notePath(path);
  return {Extended::fromBits(soft::packNormal(value, negative)), 0, 0};
}

// A scanned token but the commonest: in integers where every step stays in
// the normal range, else step by step.
[[gnu::always_inline]] inline ParseResult readScanned(const MantissaScan& mantissa,
                                                      const ExponentScan& exponent) {
  if (exponent.errorPosition != 0) return readStepByStep(TokenScan{mantissa, exponent});
  Unpacked value;
  if (mantissa.digits > digitsThatAlwaysFit) {
    if (longDigitsInIntegers(mantissa, exponent.scale, value))
      return readPacked(value, mantissa.negative, NumberPath::readLongInIntegers);
    return readStepByStep(TokenScan{mantissa, exponent});
  }
  value = soft::unpackInteger(mantissa.integer);
  if (scaleInIntegers(value, exponent.scale))
    return readPacked(value, mantissa.negative, NumberPath::readScaledInIntegers);
  return readStepByStep(TokenScan{mantissa, exponent});
}

// Any token but the commonest: the rest of the scan, then its value.
[[gnu::noinline]] ParseResult readOtherToken(const std::uint8_t* text, std::uint32_t length,
                                             const std::uint8_t* at, const MantissaScan& mantissa) {
  const std::uint8_t* const end = text + length;
  if (at == text && at != end && *at == ' ') {
    const TokenScan scan = scanToken(text, length);  // blanks first: the scan again past them
    return readScanned(scan, scan);
  }
  ExponentScan exponent;
  scanExponent(text, at, end, mantissa, exponent);
  return readScanned(mantissa, exponent);
}

[[gnu::noinline]] ParseResult readRefused() {
  notePath(NumberPath::readRefusedUnread);
  return {Extended(), std::int64_t{maxTextLength} + 1, 0};
}

}  // namespace

// The commonest token, 1 to 19 digits with a point perhaps and nothing
// more, at once: its integer is exact and its scale one division by a small
// power. Any other goes on out of line, so that this path keeps few values
// and saves few registers.
ParseResult parseReal(const std::uint8_t* text, std::uint32_t length) {
  // Positions and digit counts are signed 32-bit numbers; a longer text is
  // refused where they end, before any byte of it is read.
  if (length > maxTextLength) return readRefused();
  const std::uint8_t* const end = text + length;
  MantissaScan scan;
  const std::uint8_t* const at = scanMantissa(text, end, scan);
  if (at == end && scan.digits != 0 && scan.digits <= digitsThatAlwaysFit) {
    Unpacked exact = soft::unpackInteger(scan.integer);
    if (scan.fractionDigits != 0)
      exact = divideBySmallPower(exact, static_cast<std::uint32_t>(scan.fractionDigits));
    return readPacked(exact, scan.negative, NumberPath::readShortInIntegers);
  }
  return readOtherToken(text, length, at, scan);
}

}  // namespace max3
