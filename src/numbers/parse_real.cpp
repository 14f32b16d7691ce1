#include "parse_real.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "c_reading.h"
#include "double_unit.h"
#include "integer_steps.h"
#include "path_probe.h"
#include "power_of_ten.h"
#include "token_scan.h"

namespace max3 {
namespace {

// Up to this, one more digit step v * 10 + d keeps the digits' value an
// integer that fits 64 bits: exact. 19 digits always fit: 10^19 - 1 is
// below 2^64 = 1.8 * 10^19.
constexpr std::uint64_t largestExact = (UINT64_MAX - 9) / 10;
constexpr std::int64_t digitsThatAlwaysFit = 19;

// What a reading gives: the token's extended value itself, or that value
// stored to a double, by the double unit where it gives the steps' double,
// or in integers where the unit's settings may be any, the unit taking only
// what it computes exactly.
enum class Reading { exact, toStore, toStoreInIntegers };

template <Reading reading>
inline constexpr bool byTheDoubleUnit = reading == Reading::toStore&& double_unit::unitRoundsOnce;

template <Reading reading>
using Result = std::conditional_t<reading == Reading::exact, ParseResult, StoredReading>;

// The extended reading stored, the store's flags apart from the read's.
inline StoredReading storedFrom(const ParseResult& parsed) {
  ArithmeticFlags storeFlags = 0;
  const double value = parsed.value.toDouble(storeFlags);
  return StoredReading::of(value, static_cast<std::uint32_t>(parsed.errorPosition), parsed.flags,
                           storeFlags);
}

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

[[gnu::noinline]] StoredReading storedStepByStep(const TokenScan& scan) {
  return storedFrom(readStepByStep(scan));
}

template <Reading reading>
[[gnu::always_inline]] inline Result<reading> stepByStep(const TokenScan& scan) {
  if constexpr (reading == Reading::exact) {
    return readStepByStep(scan);
  } else {
    return storedStepByStep(scan);
  }
}

// More than 19 digits in integers, `integerDigits` of them before the
// point: the same steps as readStepByStep, while every result stays in the
// normal range; a result outside it where one would leave it.
Unpacked longDigitsInIntegers(const std::uint8_t* from, const std::uint8_t* to,
                              std::int64_t integerDigits, std::int32_t scale) {
  std::uint64_t integer = 0;
  if (integerDigits >= digitsThatAlwaysFit) {
    // The first 19 bytes are all digits: D1..D8, D9..D16, and the last
    // three of D12..D19, each word at once.
    integer = valueOfEightDigits(from) * 100'000'000'000 + valueOfEightDigits(from + 8) * 1'000 +
              valueOfEightDigits(from + 11) % 1'000;
    from += digitsThatAlwaysFit;
  } else {
    // A point among them: eight at a time while no point is among those,
    // then one by one.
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
  }
  for (; from != to && integer <= largestExact; ++from) {
    if (*from != '.') integer = integer * 10 + (*from - '0');
  }
  Unpacked value = soft::unpackInteger(integer);
  for (; from != to; ++from) {
    if (*from != '.' && !timesTenPlusInIntegers(value, static_cast<unsigned>(*from - '0')))
      return leftTheNormalRange;
  }
  return scaledInIntegers(value, scale);
}

// A value to be stored beyond or below the doubles' normal exponents. Up to
// the overflow threshold, and below the doubles' normal exponents too, the
// store is still in integers, and silent.
[[gnu::noinline]] StoredReading storedOutsideNormalDoubles(Unpacked value, bool negative) {
  if (soft::belowDoubleOverflow(value))
    return {std::bit_cast<double>(soft::doubleBits(value, negative))};
  return storedFrom({Extended::fromBits(soft::packNormal(value, negative)), 0, 0});
}

// A value of the normal range that a path in integers computed: signed and
// packed, with no error and no flag; to be stored, a value of the doubles'
// normal exponents is rounded to its double at once, in integers, and any
// other is stored out of line.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readPacked(Unpacked value, bool negative,
                                                         NumberPath path) {
  notePath(path);
  if constexpr (reading == Reading::exact) {
    return {Extended::fromBits(soft::packNormal(value, negative)), 0, 0};
  } else {
    if (value.significand == 0) return {negative ? -0.0 : 0.0};
    if (!soft::inNormalDoubleRange(value)) return storedOutsideNormalDoubles(value, negative);
    return {std::bit_cast<double>(soft::normalDoubleBits(value, negative))};
  }
}

// A value below 10^-330 stores as a zero of its sign, whatever its digits
// and however its steps round: half the smallest denormal double, 2^-1075,
// is above 2.4 * 10^-324, and each of the few steps' roundings moves a value
// by at most a part in 2^63. The digits' value is below 10^(digits + scale).
constexpr std::int64_t belowEveryDouble = -330;

// Where the value is read only to be stored, a token whose value stores as
// a zero is given that zero, of its sign, with no flag, and takes no step.
inline bool storesAsZero(std::int64_t digits, std::int32_t scale) {
  return digits + scale < belowEveryDouble;
}
inline StoredReading storedAsZero(bool negative) {
  notePath(NumberPath::readStoredAsZero);
  return {negative ? -0.0 : 0.0};
}

// w * 10^n to be stored, for a quotient of a w from 2^53 on (17 to 19
// digits) by 10^1 .. 10^22, by any unit: the steps' double where the
// quotient's screen tells it (double_unit.h, (10)); false in its band or
// for any other w or n.
inline bool longQuotientInIntegers(std::uint64_t w, std::int32_t n, double& stored) {
  if (w < double_unit::unitIntegers || n >= 0 || n < -double_unit::largestExactPower ||
      !double_unit::longQuotientInIntegers(w, -n, stored))
    return false;
  notePath(NumberPath::readLongQuotientInIntegers);
  return true;
}

// w * 10^n to be stored, for a w of 1 to 19 digits and n from 1 to 511:
// the steps' double where it is a normal one (integer_steps.h); false for
// any other.
inline bool scaledUpToDouble(std::uint64_t w, std::int32_t n, bool negative, std::uint64_t& bits) {
  if (w == 0 || n < 1 || n >= 512 ||
      !scaledUpToDoubleBits(w, static_cast<std::uint32_t>(n), negative, bits))
    return false;
  notePath(NumberPath::readScaledUpInIntegers);
  return true;
}

// 20 digits to be stored at a scale of 0, the first eight before any point,
// as 20-digit integers are (57482338707189014917): the steps' double where
// the digits' value tells it (integer_steps.h); false for any other. The
// scan's integer is that value's low word; its high word is that of the
// first eight digits times 10^12, and one more where the low word wrapped
// past the product's, the other twelve digits adding less than 2^64.
inline bool twentyDigitsToDouble(const MantissaScan& mantissa, std::int32_t scale,
                                 std::uint64_t& bits) {
  if (mantissa.digits != digitsThatAlwaysFit + 1 || scale != 0 ||
      mantissa.digits - mantissa.fractionDigits < 8)
    return false;
  const Words first = multiplyWide(valueOfEightDigits(mantissa.digitsStart), 1'000'000'000'000);
  const Words value{first.high + (mantissa.integer < first.low ? 1 : 0), mantissa.integer};
  if (!twentyDigitsToDoubleBits(value, mantissa.negative, bits)) return false;
  notePath(NumberPath::readTwentyDigitsInIntegers);
  return true;
}

// w * 10^n in integers for a w of 1 to 19 digits. An exact first product
// helps the extended reading alone: a reading to be stored has taken its
// normal doubles' products in one pass already.
template <Reading reading>
[[gnu::always_inline]] inline Unpacked wholeScaledInIntegers(std::uint64_t w, std::int32_t n) {
  if constexpr (reading == Reading::exact) {
    return integerScaledInIntegers(w, n);
  } else {
    return scaledInIntegers(soft::unpackInteger(w), n);
  }
}

// The digits past the leading zeros, the point skipped among them. The
// steps keep the digits' value an exact integer while it has at most 19 of
// them, whatever the zeros before (0.0012345678901234567): the scan's
// integer, which they leave 0.
inline std::int64_t significantDigits(const MantissaScan& mantissa) {
  std::int64_t zeros = 0;
  for (const std::uint8_t* at = mantissa.digitsStart;
       at != mantissa.digitsStop && (*at == '0' || *at == '.'); ++at)
    zeros += *at == '0' ? 1 : 0;
  return mantissa.digits - zeros;
}

// A scanned token but the commonest: in integers where every step stays in
// the normal range, else step by step.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readScanned(const MantissaScan& mantissa,
                                                          const ExponentScan& exponent) {
  if (exponent.errorPosition != 0) return stepByStep<reading>(TokenScan{mantissa, exponent});
  const bool exactInteger =
      mantissa.digits <= digitsThatAlwaysFit || significantDigits(mantissa) <= digitsThatAlwaysFit;
  if constexpr (reading != Reading::exact) {
    if (storesAsZero(mantissa.digits, exponent.scale)) return storedAsZero(mantissa.negative);
    // A double written in full with an exponent, 16 bytes or more.
    if (double stored;
        exactInteger && longQuotientInIntegers(mantissa.integer, exponent.scale, stored))
      return {mantissa.negative ? -stored : stored};
  }
  if (!exactInteger) {
    if constexpr (reading != Reading::exact) {
      if (std::uint64_t bits; twentyDigitsToDouble(mantissa, exponent.scale, bits))
        return {std::bit_cast<double>(bits)};
    }
    const Unpacked value =
        longDigitsInIntegers(mantissa.digitsStart, mantissa.digitsStop,
                             mantissa.digits - mantissa.fractionDigits, exponent.scale);
    if (inNormalRange(value))
      return readPacked<reading>(value, mantissa.negative, NumberPath::readLongInIntegers);
    return stepByStep<reading>(TokenScan{mantissa, exponent});
  }
  if constexpr (reading != Reading::exact) {
    if (std::uint64_t bits;
        scaledUpToDouble(mantissa.integer, exponent.scale, mantissa.negative, bits))
      return {std::bit_cast<double>(bits)};
  }
  const Unpacked value = wholeScaledInIntegers<reading>(mantissa.integer, exponent.scale);
  if (inNormalRange(value))
    return readPacked<reading>(value, mantissa.negative, NumberPath::readScaledInIntegers);
  return stepByStep<reading>(TokenScan{mantissa, exponent});
}

// Any token but the commonest, its mantissa scanned: the rest of the scan,
// then its value.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readPastMantissa(const std::uint8_t* text,
                                                               std::uint32_t length,
                                                               const std::uint8_t* at,
                                                               const MantissaScan& mantissa) {
  const std::uint8_t* const end = text + length;
  if (at == text && at != end && *at == ' ') {
    const TokenScan scan = scanToken(text, length);  // blanks first: the scan again past them
    return readScanned<reading>(scan, scan);
  }
  ExponentScan exponent;
  scanExponent(text, at, end, mantissa, exponent);
  return readScanned<reading>(mantissa, exponent);
}

template <Reading reading>
[[gnu::noinline]] Result<reading> readRefused() {
  notePath(NumberPath::readRefusedUnread);
  const ParseResult refused{Extended(), std::int64_t{maxTextLength} + 1, 0};
  if constexpr (reading == Reading::exact) {
    return refused;
  } else {
    return storedFrom(refused);
  }
}

// w * 10^n to be stored where the double unit is not to round it, for a
// quotient of a w below 2^53 by 10^1 .. 10^22: in integers alone, the
// steps' double. Nothing for any other.
inline std::optional<double> quotientInIntegers(std::uint64_t w, std::int32_t n) {
  if (w - 1 >= double_unit::unitIntegers - 1 || n >= 0 || n < -double_unit::largestExactPower)
    return std::nullopt;
  notePath(NumberPath::readQuotientInIntegers);
  return double_unit::quotientInIntegers(w, -n);
}

// A quotient by the double unit near a half-way point, the steps' double
// then found in integers: out of line with its sign, as a call that ends
// the short token's reading, so that its path saves no register to keep
// the sign, or anything else, across the call. The screen is taken again
// here: passed in, its two shifts would be packed into one register on
// every quotient's path.
[[gnu::noinline]] inline StoredReading storedNearAHalf(std::uint64_t w, std::int32_t f,
                                                       bool negative) {
  const double stored = double_unit::quotientNearAHalf(w, f, double_unit::screenOf(w, f));
  return {negative ? -stored : stored};
}

// A short token read in integers: its extended value, or, to be stored
// where the double unit does not store it, a quotient in integers alone
// (of a w below 2^53, or from 2^53 on outside the band) or the extended
// value stored.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readShortInIntegers(const MantissaScan& scan) {
  if constexpr (reading != Reading::exact && !byTheDoubleUnit<reading>) {
    // A short token's 19 decimals at most: told so, the compiler keeps
    // only the tests of a quotient.
    if (scan.fractionDigits < 0 || scan.fractionDigits > digitsThatAlwaysFit)
      __builtin_unreachable();
    if (const std::optional<double> stored =
            quotientInIntegers(scan.integer, -static_cast<std::int32_t>(scan.fractionDigits)))
      return {scan.negative ? -*stored : *stored};
  }
  if constexpr (reading != Reading::exact) {
    double stored;
    if (longQuotientInIntegers(scan.integer, -static_cast<std::int32_t>(scan.fractionDigits),
                               stored))
      return {scan.negative ? -stored : stored};
  }
  Unpacked exact = soft::unpackInteger(scan.integer);
  if (scan.fractionDigits != 0)
    exact = divideBySmallPower(exact, static_cast<std::uint32_t>(scan.fractionDigits));
  return readPacked<reading>(exact, scan.negative, NumberPath::readShortInIntegers);
}
// The same out of line, for the reading by the double unit, where it ends
// the short token's path as storedNearAHalf does. The scan comes in
// registers, its three values that the reading needs.
template <Reading reading>
[[gnu::noinline]] Result<reading> readShortOtherwise(std::uint64_t integer,
                                                     std::int64_t fractionDigits, bool negative) {
  MantissaScan scan;
  scan.integer = integer;
  scan.fractionDigits = fractionDigits;
  scan.negative = negative;
  return readShortInIntegers<reading>(scan);
}

// 1 to 19 digits with a point perhaps, and nothing more: the integer is
// exact, and the scale one division by a small power.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readShort(const MantissaScan& scan) {
  if constexpr (byTheDoubleUnit<reading>) {
    // 19 decimals at most: every power is exact. Told so, the compiler
    // keeps only the tests of an integer and of a quotient.
    static_assert(digitsThatAlwaysFit <= double_unit::largestExactPower);
    if (scan.fractionDigits < 0 || scan.fractionDigits > digitsThatAlwaysFit)
      __builtin_unreachable();
    const std::uint64_t w = scan.integer;
    const auto f = static_cast<std::int32_t>(scan.fractionDigits);
    if (f == 0) {
      // An integer the unit converts rounded once, as the store rounds it.
      if (w < double_unit::exactIntegers) {
        notePath(NumberPath::readShortByTheDoubleUnit);
        const double stored = double_unit::unitInteger(w);
        return {scan.negative ? -stored : stored};
      }
    } else if (w - 1 < double_unit::unitIntegers - 1) [[likely]] {
      notePath(NumberPath::readShortByTheDoubleUnit);
      const double q = double_unit::unitQuotient(w, f);
      if (double_unit::nearAHalf(double_unit::screenOf(w, f))) [[unlikely]]
        return storedNearAHalf(w, f, scan.negative);
      return {scan.negative ? -q : q};
    }
    return readShortOtherwise<reading>(scan.integer, scan.fractionDigits, scan.negative);
  }
  if constexpr (reading == Reading::toStoreInIntegers && double_unit::unitRoundsOnce) {
    if (scan.fractionDigits == 0) {
      const std::optional<double> stored = double_unit::exactlyStored(scan.integer, 0);
      if (stored) {
        notePath(NumberPath::readShortByTheDoubleUnit);
        return {scan.negative ? -*stored : *stored};
      }
    }
  }
  return readShortInIntegers<reading>(scan);
}

inline bool isShort(const MantissaScan& scan) {
  return scan.digits != 0 && scan.digits <= digitsThatAlwaysFit;
}

// From this length on a text is scanned eight digits a step where it can be.
// Below it a run holds at most 15 digits, and the byte steps take them
// without trying a word of eight first.
constexpr std::uint32_t longText = 16;

template <Reading reading>
[[gnu::noinline]] Result<reading> readLongText(const std::uint8_t* text, std::uint32_t length) {
  // Positions and digit counts are signed 32-bit numbers; a longer text is
  // refused where they end, before any byte of it is read.
  if (length > maxTextLength) return readRefused<reading>();
  // A text of 16 bytes or more lies somewhere: no null pointer comes here.
  if (text == nullptr) __builtin_unreachable();
  const std::uint8_t* const end = text + length;
  MantissaScan scan;
  const std::uint8_t* const at = scanMantissa<DigitSteps::eightAtATime>(text, end, scan);
  if (at == end && isShort(scan)) return readShort<reading>(scan);
  return readPastMantissa<reading>(text, length, at, scan);
}

// A text shorter than that but the commonest token, scanned again from its
// start: so the commonest token's path keeps its scan in registers, and
// hands nothing on. (A token of a text of many, of any length, comes here
// from readShortThenMore too: byte steps read it as well, if more slowly.)
template <Reading reading>
[[gnu::noinline]] Result<reading> readOtherShortText(const std::uint8_t* text,
                                                     std::uint32_t length) {
  MantissaScan scan;
  const std::uint8_t* const at = scanMantissa(text, text + length, scan);
  return readPastMantissa<reading>(text, length, at, scan);
}

// A short text, or a token of a text of many, whose 1 to 19 digits are
// followed by more: an exponent, scaled at once in integers where the text
// is all number and the scale stays in the normal range; any other text
// scanned again from its start. Its sign is its first byte, and every
// argument rides in a register.
template <Reading reading>
[[gnu::noinline]] Result<reading> readShortThenMore(const std::uint8_t* text, std::uint32_t length,
                                                    const std::uint8_t* at, std::uint64_t integer,
                                                    std::int64_t fractionDigits) {
  std::int32_t scale = 0;
  if (scanExponentTo(at, text + length, fractionDigits, scale) == nullptr) {
    // Fewer than 20 digits.
    if constexpr (reading != Reading::exact) {
      if (storesAsZero(digitsThatAlwaysFit, scale)) return storedAsZero(*text == '-');
      if constexpr (double_unit::unitRoundsOnce && reading != Reading::exact) {
        const std::optional<double> stored = reading == Reading::toStore
                                                 ? double_unit::stored(integer, scale)
                                                 : double_unit::exactlyStored(integer, scale);
        if (stored) {
          notePath(NumberPath::readScaledByTheDoubleUnit);
          return {*text == '-' ? -*stored : *stored};
        }
      }
      if constexpr (!byTheDoubleUnit<reading>) {
        if (const std::optional<double> stored = quotientInIntegers(integer, scale))
          return {*text == '-' ? -*stored : *stored};
      }
      if (double stored; longQuotientInIntegers(integer, scale, stored))
        return {*text == '-' ? -stored : stored};
      if (std::uint64_t bits; scaledUpToDouble(integer, scale, *text == '-', bits))
        return {std::bit_cast<double>(bits)};
    }
    const Unpacked value = wholeScaledInIntegers<reading>(integer, scale);
    if (inNormalRange(value))
      return readPacked<reading>(value, *text == '-', NumberPath::readScaledInIntegers);
  }
  return readOtherShortText<reading>(text, length);
}

// The commonest token, 1 to 19 digits with a point perhaps and nothing
// more, at once. Any other goes on out of line, so that this path keeps few
// values and saves few registers.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readText(const std::uint8_t* text,
                                                       std::uint32_t length) {
  if (length >= longText) return readLongText<reading>(text, length);
  const std::uint8_t* const end = text + length;
  MantissaScan scan;
  const std::uint8_t* const at = scanMantissa(text, end, scan);
  if (isShort(scan)) {
    if (at == end) return readShort<reading>(scan);
    return readShortThenMore<reading>(text, length, at, scan.integer, scan.fractionDigits);
  }
  return readOtherShortText<reading>(text, length);
}

// A token of a text of many that its mantissa's scan takes whole, with
// more than 19 digits or none: read on from that scan, not scanned again.
// The scan comes in registers, as its few values that the sign's byte does
// not give: held in memory across the call, it would cost the commonest
// token's path its stores.
template <Reading reading>
[[gnu::noinline]] Result<reading> readAllMantissa(const std::uint8_t* text, const std::uint8_t* end,
                                                  std::uint64_t integer, std::int64_t digits,
                                                  std::int64_t fractionDigits) {
  MantissaScan scan;
  scan.negative = *text == '-';
  scan.digitsStart = text + (scan.negative || *text == '+' ? 1 : 0);
  scan.digits = digits;
  scan.fractionDigits = fractionDigits;
  scan.integer = integer;
  scan.digitsStop = end;
  return readPastMantissa<reading>(text, static_cast<std::uint32_t>(end - text), end, scan);
}

// The first token of a text of many. The mantissa's scan stops at the
// first byte that no mantissa has; where that byte ends the token, the
// scan is the token's own, and the token the commonest. Where 1 to 19
// digits are followed by more, an exponent mostly, the token is walked to
// its end and read on from where its digits stop: they are not scanned
// again, though the bytes past them are walked twice. A token that the
// scan takes whole, with more than 19 digits or none, is read on from it
// too; any other is read as a text of its own. Its fraction is taken eight
// digits a step where it can be (a double written in full has 16 or 17 of
// them, and the text goes on past the token), its integer part, mostly
// short, byte by byte.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readToken(const std::uint8_t* text,
                                                        const std::uint8_t* limit,
                                                        const std::uint8_t*& tokenEnd) {
  assert(limit - text >= 1 && limit - text <= maxTextLength && *text > largestTokenEnd);
  MantissaScan scan;
  const std::uint8_t* at =
      scanMantissa<DigitSteps::byByte, DigitSteps::eightAtATime>(text, limit, scan);
  if (isShort(scan)) {
    if (at == limit || *at <= largestTokenEnd) {
      tokenEnd = at;
      return readShort<reading>(scan);
    }
    const std::uint8_t* const digitsStop = at;
    while (at != limit && *at > largestTokenEnd)
      ++at;
    tokenEnd = at;
    return readShortThenMore<reading>(text, static_cast<std::uint32_t>(at - text), digitsStop,
                                      scan.integer, scan.fractionDigits);
  }
  if (at == limit || *at <= largestTokenEnd) {
    tokenEnd = at;
    return readAllMantissa<reading>(text, at, scan.integer, scan.digits, scan.fractionDigits);
  }
  while (at != limit && *at > largestTokenEnd)
    ++at;
  tokenEnd = at;
  const auto length = static_cast<std::uint32_t>(at - text);
  if constexpr (reading == Reading::exact) {
    return parseReal(text, length);
  } else {
    return parseRealToStoreInIntegers(text, length);
  }
}

// The same, a caller's cursor into the text moved past the token.
template <Reading reading>
[[gnu::always_inline]] inline Result<reading> readTokenAt(const std::uint8_t* text,
                                                          const std::uint8_t* limit,
                                                          const char*& cursor) {
  const std::uint8_t* tokenEnd = text;
  Result<reading> result = readToken<reading>(text, limit, tokenEnd);
  cursor += tokenEnd - text;
  return result;
}

}  // namespace

ParseResult parseRealToken(const std::uint8_t* text, const std::uint8_t* limit,
                           const std::uint8_t*& tokenEnd) {
  return readToken<Reading::exact>(text, limit, tokenEnd);
}

int readRealTokenTo(const std::uint8_t* text, const std::uint8_t* limit, const char*& cursor,
                    max3_reading& reading) noexcept {
  return readingOf(readTokenAt<Reading::exact>(text, limit, cursor), reading);
}

StoredReading parseRealTokenToStoreInIntegers(const std::uint8_t* text, const std::uint8_t* limit,
                                              const std::uint8_t*& tokenEnd) {
  return readToken<Reading::toStoreInIntegers>(text, limit, tokenEnd);
}

int readDoubleTokenTo(const std::uint8_t* text, const std::uint8_t* limit, const char*& cursor,
                      double& value) noexcept {
  return valueOf(readTokenAt<Reading::toStoreInIntegers>(text, limit, cursor), value);
}

ParseResult parseReal(const std::uint8_t* text, std::uint32_t length) {
  return readText<Reading::exact>(text, length);
}

StoredReading parseRealToStore(const std::uint8_t* text, std::uint32_t length) {
  return readText<Reading::toStore>(text, length);
}

StoredReading parseRealToStoreInIntegers(const std::uint8_t* text, std::uint32_t length) {
  return readText<Reading::toStoreInIntegers>(text, length);
}

int readDoubleTo(const std::uint8_t* text, std::uint32_t length, double& value) noexcept {
  return valueOf(readText<Reading::toStoreInIntegers>(text, length), value);
}

}  // namespace max3
