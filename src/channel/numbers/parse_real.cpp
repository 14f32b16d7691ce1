#include "channel/numbers/parse_real.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "channel/numbers/integer_steps.h"
#include "channel/numbers/power_of_ten.h"

namespace max3 {
namespace {

bool isDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// Up to this, one more digit step v * 10 + d keeps the digits' value an
// integer that fits 64 bits: exact.
constexpr std::uint64_t largestExact = (UINT64_MAX - 9) / 10;

// Exponent digits beyond this no longer change the outcome: a text holds at
// most 2^32 fraction digits, so the scale is then 5120 or more, infinity or
// zero. Holding the exponent here keeps it from overflowing.
constexpr std::int64_t exponentCeiling = 100'000'000'000'000'000;

// The digits' value, v <- v * 10 + d for each. While it is an integer that
// fits 64 bits every step is exact, so it is kept as one; from there on each
// step rounds in the extended arithmetic.
class DigitValue {
 public:
  explicit DigitValue(ArithmeticFlags& flags) : flags_(flags) {}
  void add(unsigned digit) {
    if (exact_ && integer_ <= largestExact) {
      integer_ = integer_ * 10 + digit;
      return;
    }
    if (exact_) {
      value_ = Extended::fromInteger(integer_);
      exact_ = false;
    }
    value_ = value_.timesTenPlus(digit, flags_);
  }
  Extended value() const { return exact_ ? Extended::fromInteger(integer_) : value_; }

 private:
  std::uint64_t integer_ = 0;
  bool exact_ = true;
  Extended value_;
  ArithmeticFlags& flags_;
};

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

// The value of digits from..to (a point among them skipped), as the digit
// steps give it: exact while it is an integer that fits, then one rounded
// step a digit; scaled by 10^n. False where a step would leave the normal
// range. Apart: few tokens have more than 19 digits.
[[gnu::noinline]] bool longDigits(const std::uint8_t* from, const std::uint8_t* to, std::int32_t n,
                                  Unpacked& value) {
  // There are more than 19 digits, and the first 19 always fit 64 bits:
  // eight at a time while no point is among them.
  std::uint64_t integer = 0;
  int count = 0;
  std::uint64_t eight;
  while (count < 16 && eightDigitsAt(from, eight)) {
    integer = integer * 100'000'000 + eight;
    from += 8;
    count += 8;
  }
  for (; count < 19; ++from) {
    const unsigned digit = static_cast<unsigned>(*from) - '0';
    if (digit <= 9) {
      integer = integer * 10 + digit;
      ++count;
    }
  }
  for (; from != to && integer <= largestExact; ++from) {
    if (*from != '.') integer = integer * 10 + (*from - '0');
  }
  value = unpackInteger(integer);
  for (; from != to; ++from) {
    if (*from != '.' && !timesTenPlusInIntegers(value, *from - '0')) return false;
  }
  return scaleInIntegers(value, n);
}

// Every text, step by step; apart, so that the common token's path saves
// and restores no more than it uses.
[[gnu::noinline]] ParseResult parseAny(const std::uint8_t* text, std::uint32_t length) {
  std::uint32_t at = 0;
  ArithmeticFlags flags = 0;
  auto failAt = [&at, &flags](Extended value) {
    return ParseResult{value, std::int64_t{at} + 1, flags};
  };

  // Positions and digit counts are signed 32-bit numbers; a longer text is
  // refused where they end, before any byte of it is read.
  if (length > maxTextLength) return {Extended(), std::int64_t{maxTextLength} + 1};
  while (at < length && text[at] == ' ')
    ++at;
  bool negative = false;
  if (at < length && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == length) return failAt(Extended());

  DigitValue digits(flags);
  std::int64_t fractionDigits = 0;  // a text may be longer than 2^31
  for (; at < length && isDigit(text[at]); ++at)
    digits.add(text[at] - '0');
  if (at < length && text[at] == '.') {
    for (++at; at < length && isDigit(text[at]); ++at) {
      digits.add(text[at] - '0');
      ++fractionDigits;
    }
  }

  std::int64_t exponent = 0;
  bool negativeExponent = false;
  if (at < length) {
    if (text[at] != 'E' && text[at] != 'e') return failAt(digits.value());
    ++at;
    if (at < length && (text[at] == '-' || text[at] == '+')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    if (at == length || !isDigit(text[at])) return failAt(digits.value());
    for (; at < length; ++at) {
      if (!isDigit(text[at])) return failAt(digits.value());
      if (exponent < exponentCeiling) exponent = exponent * 10 + (text[at] - '0');
    }
  }

  std::int64_t n = (negativeExponent ? -exponent : exponent) - fractionDigits;
  if (n > scaleLimit) n = scaleLimit;  // infinity or zero beyond, whatever the digits
  if (n < -scaleLimit) n = -scaleLimit;
  Extended value = scaleByPowerOfTen(digits.value(), static_cast<std::int32_t>(n), flags);
  if (negative) value = value.negated();
  return {value, 0, flags};
}

// What the scan of a token's sign and digits found.
struct DigitScan {
  const std::uint8_t* digitsStart;  // past the sign
  const std::uint8_t* digitsStop;   // past the digits, and the point among them
  std::uint64_t integer;            // the digits' value, wrapped past 19 of them
  std::int64_t digits;
  std::int64_t fractionDigits;
  bool negative;
};

// The rest of a token past its digits, in integers while every step stays
// in the normal range: an exponent, more than 19 digits. Anything else (a
// blank, a text that is no number, a value beyond that range) goes to the
// full parse.
[[gnu::noinline]] ParseResult restOfToken(const std::uint8_t* text, std::uint32_t length,
                                          const DigitScan& scan) {
  const std::uint8_t* const end = text + length;
  if (scan.digitsStart == end) return parseAny(text, length);
  const std::uint8_t* at = scan.digitsStop;
  std::int64_t exponent = 0;
  if (at != end) {
    if (*at != 'E' && *at != 'e') return parseAny(text, length);
    bool negativeExponent = false;
    if (++at != end && (*at == '-' || *at == '+')) negativeExponent = *at++ == '-';
    if (at == end) return parseAny(text, length);
    do {
      const unsigned digit = static_cast<unsigned>(*at) - '0';
      if (digit > 9) return parseAny(text, length);
      if (exponent < exponentCeiling) exponent = exponent * 10 + digit;
    } while (++at != end);
    if (negativeExponent) exponent = -exponent;
  }
  std::int64_t n = exponent - scan.fractionDigits;
  if (n > scaleLimit) n = scaleLimit;
  if (n < -scaleLimit) n = -scaleLimit;
  // Past 19 digits the scan's integer has wrapped: the digits again, in
  // steps, or else the full parse.
  if (scan.digits > 19) {
    Unpacked value;
    if (!longDigits(scan.digitsStart, scan.digitsStop, static_cast<std::int32_t>(n), value))
      return parseAny(text, length);
    return {Extended::fromBits(pack(value, scan.negative)), 0, 0};
  }
  // In integers while the steps stay in the normal range; beyond it the
  // arithmetic gives the denormals, the overflow and its flag.
  Unpacked exact = unpackInteger(scan.integer);
  if (scaleInIntegers(exact, static_cast<std::int32_t>(n)))
    return {Extended::fromBits(pack(exact, scan.negative)), 0, 0};
  ArithmeticFlags flags = 0;
  Extended value =
      scaleByPowerOfTen(Extended::fromInteger(scan.integer), static_cast<std::int32_t>(n), flags);
  if (scan.negative) value = value.negated();
  return {value, 0, flags};
}

}  // namespace

// A token in one pass: its sign and digits, with a point among them, here;
// the commonest, 1 to 19 digits and no more, at once, a scale of at most 19
// places that stays in the normal range. Any other goes on apart, so that
// this path keeps few values and saves few registers.
ParseResult parseReal(const std::uint8_t* text, std::uint32_t length) {
  if (length > maxTextLength) return parseAny(text, length);  // refused unread
  const std::uint8_t* at = text;
  const std::uint8_t* const end = text + length;
  bool negative = false;
  if (at != end && (*at == '-' || *at == '+')) negative = *at++ == '-';
  const std::uint8_t* const digitsStart = at;
  std::uint64_t integer = 0;
  unsigned digit;
  while (at != end && (digit = static_cast<unsigned>(*at) - '0') <= 9) {
    integer = integer * 10 + digit;
    ++at;
  }
  std::int64_t fractionDigits = 0;
  std::int64_t digits = at - digitsStart;
  if (at != end && *at == '.') {
    const std::uint8_t* const fractionStart = ++at;
    while (at != end && (digit = static_cast<unsigned>(*at) - '0') <= 9) {
      integer = integer * 10 + digit;
      ++at;
    }
    fractionDigits = at - fractionStart;
    digits += fractionDigits;
  }
  if (at == end && digits != 0 && digits <= 19) {
    Unpacked exact = unpackInteger(integer);
    if (fractionDigits != 0)
      exact = integer_steps::divideBySmallPower(exact, static_cast<std::size_t>(fractionDigits));
    return {Extended::fromBits(pack(exact, negative)), 0, 0};
  }
  return restOfToken(text, length, {digitsStart, at, integer, digits, fractionDigits, negative});
}

}  // namespace max3
