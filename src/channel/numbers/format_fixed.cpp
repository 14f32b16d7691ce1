#include "channel/numbers/format_fixed.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "channel/numbers/integer_steps.h"
#include "channel/numbers/power_of_ten.h"
#include "channel/numbers/wide_integer.h"

namespace max3 {
namespace {

// floor(log10(2) * 65536): estimates a decimal exponent from a binary one.
constexpr std::int32_t log10Of2Scaled = 19728;
constexpr std::int32_t largestFixedExponent = 35;
constexpr std::uint64_t tenToThe8 = 100'000'000u;
constexpr std::uint64_t tenToThe17 = 100'000'000'000'000'000u;
constexpr std::uint64_t tenToThe18 = 1'000'000'000'000'000'000u;
// Characters of the exponent form besides its digits: sign, point, E, sign, 4 digits.
constexpr std::int32_t exponentFormOverhead = 8;

// "00" to "99": two digits a step.
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445"
    "46474849505152535455565758596061626364656667686970717273747576777879808182838485868788899091"
    "9293949596979899";

// The eight digits of n < 10^8, with leading zeros, as the bytes of one
// word in memory order (the first digit lowest on a little-endian machine):
// four pairs from the table, each pair's index one multiplication away
// from n, so that the pairs come at once rather than one after another.
std::uint64_t eightDigits(std::uint32_t n) {
  const std::uint32_t high = n / 10'000;
  const std::uint32_t low = n % 10'000;
  const std::uint32_t indexes[4] = {high / 100, high % 100, low / 100, low % 100};
  std::uint64_t word = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint16_t pair;
    std::memcpy(&pair, digitPairs + std::size_t{2} * indexes[i], 2);
    const int shift = std::endian::native == std::endian::little ? 16 * i : 48 - 16 * i;
    word |= std::uint64_t{pair} << shift;
  }
  return word;
}

void writeEightDigits(std::uint32_t n, void* out) {
  const std::uint64_t word = eightDigits(n);
  std::memcpy(out, &word, sizeof word);
}

constexpr std::uint64_t powersOfTenU64[19] = {1,
                                              10,
                                              100,
                                              1'000,
                                              10'000,
                                              100'000,
                                              1'000'000,
                                              10'000'000,
                                              100'000'000,
                                              1'000'000'000,
                                              10'000'000'000,
                                              100'000'000'000,
                                              1'000'000'000'000,
                                              10'000'000'000'000,
                                              100'000'000'000'000,
                                              1'000'000'000'000'000,
                                              10'000'000'000'000'000,
                                              100'000'000'000'000'000,
                                              1'000'000'000'000'000'000};

// Division of v < 2^62 by 10^k, k from 1 to 18, as a multiplication: with
// s the position of the divisor's top bit, v * ceil(2^(64+s) / 10^k) /
// 2^(64+s) errs by less than v * 10^k / 2^(64+s) / 10^k < 2^-1 / 10^k, too
// little to pass the next multiple. A table in place of a division, or of a
// switch over constant divisors, whose jump the mix of fields defeats.
struct DivisionByPowerOfTen {
  std::uint64_t multiplier;
  int shift;
};

constexpr DivisionByPowerOfTen divisionFor(std::uint64_t divisor) {
  int shift = 63;
  while ((divisor >> shift) == 0)
    --shift;
  // floor(2^(64+shift) / divisor) by long division; the remainder stays
  // below the divisor, the quotient below 2^64.
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 1;
  for (int bit = 0; bit < 64 + shift; ++bit) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
  }
  return {quotient + (remainder != 0 ? 1 : 0), shift};
}

constexpr auto divisions = [] {
  std::array<DivisionByPowerOfTen, 19> table{};
  for (std::size_t k = 1; k < table.size(); ++k)
    table[k] = divisionFor(powersOfTenU64[k]);
  return table;
}();

std::uint64_t dividedByPowerOfTen(std::uint64_t v, std::int32_t k) {
  const DivisionByPowerOfTen& d = divisions[static_cast<std::size_t>(k)];
  return multiplyWide(v, d.multiplier).high >> d.shift;
}

// The eighteen digits of v < 10^18, with leading zeros.
void writeEighteenDigits(std::uint64_t v, char* out) {
  constexpr std::uint64_t tenToThe16 = tenToThe8 * tenToThe8;
  const auto pair = static_cast<std::size_t>(v / tenToThe16);
  const std::uint64_t rest = v % tenToThe16;
  out[0] = digitPairs[2 * pair];
  out[1] = digitPairs[2 * pair + 1];
  writeEightDigits(static_cast<std::uint32_t>(rest / tenToThe8), out + 2);
  writeEightDigits(static_cast<std::uint32_t>(rest % tenToThe8), out + 10);
}

// Builds the field in its ShortText; the length is set once, at the end.
class TextOut {
 public:
  explicit TextOut(ShortText& text) : text_(text), cursor_(text.bytes) {}
  ~TextOut() { text_.length = static_cast<std::uint8_t>(cursor_ - text_.bytes); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void put(char c) { *cursor_++ = static_cast<std::uint8_t>(c); }
  // Byte by byte: the pieces are a few bytes long, shorter than a call.
  // The cursor is kept in a register meanwhile: a byte stored through it
  // could otherwise be the cursor itself, to be read back each time.
  void put(std::string_view part) {
    std::uint8_t* at = cursor_;
    for (char c : part)
      *at++ = static_cast<std::uint8_t>(c);
    cursor_ = at;
  }
  // A short run is one fixed-size store, the cursor advanced by the run:
  // the field's pieces are a few bytes, and a store of a constant size is
  // cheaper than a loop or a call. Near the end of the text, byte by byte.
  void blanks(std::int32_t count) {
    if (count <= 0) return;
    if (count <= burst && room() >= burst) {
      std::memset(cursor_, ' ', burst);
      cursor_ += count;
      return;
    }
    for (; count > 0; --count)
      *cursor_++ = ' ';
  }
  // Digits in runs of a burst, while the text and the digits hold one.
  void digits(const DigitString& from, std::int32_t start, std::int32_t count) {
    auto first = static_cast<std::size_t>(start);
    while (count > 0 && room() >= burst && first + burst <= sizeof from.digit) {
      std::memcpy(cursor_, from.digit + first, burst);
      const std::int32_t run = count < burst ? count : burst;
      cursor_ += run;
      first += static_cast<std::size_t>(run);
      count -= run;
    }
    if (count > 0) put({from.digit + first, static_cast<std::size_t>(count)});
  }

 private:
  static constexpr std::int32_t burst = 16;
  std::int32_t room() const {
    return static_cast<std::int32_t>(text_.bytes + sizeof text_.bytes - cursor_);
  }
  ShortText& text_;
  std::uint8_t* cursor_;
};

// The mantissa times 10^17, rounded to an integer, and the decimal exponent.
struct ScaledDecimal {
  std::uint64_t mantissa;
  std::int32_t exponent;
};

// The mantissa's v: m * 10^17 rounded in the arithmetic, then to an integer.
std::uint64_t scaledMantissa(Extended m) {
  ArithmeticFlags unused = 0;
  return multiply(m, Extended::fromInteger(tenToThe17), unused).roundedToUnsigned();
}

// D[0] .. D[count] as one integer, for count below 18: v to count
// decimals, half up, the carry slot included. A carry out of the rounding
// never meets a carried D[0]: then v < 6 * 10^17, so D[1] is 5 at most.
std::uint64_t roundedToDigits(std::uint64_t v, std::int32_t count) {
  const std::int32_t dropped = generatedDigits - count;
  const std::uint64_t unit = powersOfTenU64[dropped];
  return dividedByPowerOfTen(v + unit / 2, dropped);
}

// Digits D[0] .. D[count] of the mantissa, from its v.
void digitsOfScaled(std::uint64_t v, std::int32_t count, DigitString& digits) {
  if (count >= generatedDigits) {
    const bool carried = v >= tenToThe18;
    if (carried) v -= tenToThe18;
    digits.digit[0] = carried ? '1' : '0';
    writeEighteenDigits(v, digits.digit + 1);
    for (std::int32_t i = generatedDigits + 1; i <= count; ++i)
      digits.digit[i] = '0';
    return;
  }
  // Scaled up to eight or eighteen digits, D[count] the last of them.
  const std::uint64_t rounded = roundedToDigits(v, count);
  if (count < 8) {
    writeEightDigits(static_cast<std::uint32_t>(rounded * powersOfTenU64[7 - count]), digits.digit);
    return;
  }
  writeEighteenDigits(rounded * powersOfTenU64[generatedDigits - 1 - count], digits.digit);
}

void exponentForm(TextOut& out, bool negative, ScaledDecimal parts, std::int32_t width) {
  std::int32_t shown = width - exponentFormOverhead;
  if (shown < 2) shown = 2;
  if (shown > generatedDigits) shown = generatedDigits;
  DigitString digits;
  digitsOfScaled(parts.mantissa, shown, digits);
  std::int32_t start = 1;
  if (digits.digit[0] == '1') {
    ++parts.exponent;
    start = 0;
  }
  out.blanks(width - shown - exponentFormOverhead);
  out.put(negative ? '-' : ' ');
  out.digits(digits, start, 1);
  out.put('.');
  out.digits(digits, start + 1, shown - 1);
  out.put('E');
  out.put(parts.exponent < 0 ? '-' : '+');
  // Below 10^4: the exponent form never goes past 4951.
  const auto magnitude =
      static_cast<std::size_t>(parts.exponent < 0 ? -parts.exponent : parts.exponent);
  const char exponentDigits[4] = {
      digitPairs[2 * (magnitude / 100)], digitPairs[2 * (magnitude / 100) + 1],
      digitPairs[2 * (magnitude % 100)], digitPairs[2 * (magnitude % 100) + 1]};
  out.put({exponentDigits, 4});
}

void fixedForm(TextOut& out, bool negative, ScaledDecimal parts, std::int32_t width,
               std::int32_t decimals) {
  std::int32_t integerDigits = parts.exponent + 1;
  const std::int32_t count = integerDigits + decimals;
  // The field shows the digits that end at `end`: the integer digits, with
  // the carry slot's when it is 1, then the decimals.
  DigitString digits;
  std::int32_t end;
  if (count < 8) {
    // Most fields: D[0] .. D[count] fit eight digits, one word of them.
    const std::uint64_t rounded = roundedToDigits(parts.mantissa, count);
    if (rounded >= powersOfTenU64[count]) ++integerDigits;
    writeEightDigits(static_cast<std::uint32_t>(rounded), digits.digit);
    end = 8;
  } else {
    digitsOfScaled(parts.mantissa, count, digits);
    if (digits.digit[0] == '1') ++integerDigits;
    end = count + 1;
  }
  const std::int32_t length =
      integerDigits + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
  out.blanks(width - length);
  if (negative) out.put('-');
  out.digits(digits, end - decimals - integerDigits, integerDigits);
  if (decimals > 0) {
    out.put('.');
    out.digits(digits, end - decimals, decimals);
  }
}

}  // namespace

// Formatting stays within the extended range (a scale of at most 4951
// places, digits of a mantissa below 16), so its flags are never set.
DecimalParts normalizeDecimal(Extended x) {
  ArithmeticFlags unused = 0;
  DecimalParts parts{x, 0};
  while (!parts.mantissa.isZero()) {
    // A denormal, with biased exponent 0, counts as 2^-16383.
    const std::int32_t e = parts.mantissa.biasedExponent() - Extended::exponentBias;
    // Arithmetic shift: rounds towards minus infinity.
    const std::int32_t k = (e * log10Of2Scaled) >> 16;
    if (k == 0) break;
    parts.exponent += k;
    parts.mantissa = scaleByPowerOfTen(parts.mantissa, -k, unused);
  }
  return parts;
}

void generateDigits(Extended m, std::int32_t count, DigitString& digits) {
  digitsOfScaled(scaledMantissa(m), count, digits);
}

namespace {

// The fixed form scales a value into [1, 10) only from 10 on.
bool belowTen(Unpacked m) {
  return m.exponent < 3 || (m.exponent == 3 && m.significand < 0xA000000000000000u);
}

// The decimal form in integers, for a zero or a normal value; false for any
// other encoding or where a scaling step would leave the normal range.
bool decimalInIntegers(ExtendedBits bits, bool normalized, ScaledDecimal& parts) {
  Unpacked m;
  if (!unpackNormal(bits, m)) return false;
  std::int32_t exponent = 0;
  if (normalized || !belowTen(m)) {
    while (m.significand != 0) {
      const std::int32_t k = (m.exponent * log10Of2Scaled) >> 16;
      if (k == 0) break;
      exponent += k;
      if (!scaleInIntegers(m, -k)) return false;
    }
  }
  parts = {timesTenToTheSeventeenRounded(m), exponent};
  return true;
}

// The same in the extended arithmetic, for every value.
ScaledDecimal decimalInExtended(Extended a, bool normalized) {
  DecimalParts parts{a, 0};
  if (normalized || a >= Extended::fromInteger(10)) parts = normalizeDecimal(a);
  return {scaledMantissa(parts.mantissa), parts.exponent};
}

void buildField(TextOut& out, Extended x, std::int32_t width, std::int32_t decimals) {
  // A width of 0 or less pads as little as 0 does; clamped first, so that no
  // width can overflow the arithmetic on it.
  if (width > maxFieldWidth) width = maxFieldWidth;
  if (width < 0) width = 0;
  // One look at the encoding gives the sign and the class.
  const ExtendedBits bits = x.bits();
  const bool negative = (bits.signExponent & 0x8000) != 0;
  if ((bits.signExponent & 0x7FFF) == 0x7FFF) {
    const bool nan = (bits.significand << 1) != 0;
    const std::string_view name = nan ? "Nan" : negative ? "-Inf" : "+Inf";
    out.blanks(width - static_cast<std::int32_t>(name.size()));
    out.put(name);
    return;
  }
  // Negative decimals ask for the exponent form, whose mantissa is always
  // normalized; the fixed form normalizes from 10 on.
  const bool normalized = decimals < 0;
  ScaledDecimal parts;
  if (!decimalInIntegers(bits, normalized, parts))
    parts = decimalInExtended(x.magnitude(), normalized);
  if (normalized || parts.exponent > largestFixedExponent) {
    exponentForm(out, negative, parts, width);
    return;
  }
  if (decimals > maxDecimals) decimals = maxDecimals;
  fixedForm(out, negative, parts, width, decimals);
}

// The count of integer digits a field shows for `rounded`, its digits
// with `decimals` of them after the point: all above the decimals, and at
// least one. The digit count comes from the bit length (log10(2) is about
// 1233 / 4096) and one comparison, beside the digits rather than after them.
std::int32_t integerDigitsOf(std::uint64_t rounded, std::int32_t decimals) {
  const int bitLength = 64 - std::countl_zero(rounded | 1);
  const int estimate = (bitLength * 1233) >> 12;
  const std::int32_t digits = estimate + (rounded >= powersOfTenU64[estimate] ? 1 : 0);
  return (digits > decimals ? digits - decimals : 1);
}

// The last eight bytes of a field of 1 to 6 decimals whose digits end
// `word` (eight digits, the first in its lowest byte): the decimals in
// place, the point below them, and the integer digits one byte further
// down, the word's first digit dropped to make room.
std::uint64_t lastWordWithPoint(std::uint64_t word, std::int32_t decimals) {
  const std::int32_t point = 7 - decimals;  // the point's byte
  const std::uint64_t belowPoint = (std::uint64_t{1} << (8 * point)) - 1;
  return (word & ~std::uint64_t{0} << (8 * (point + 1))) | std::uint64_t{'.'} << (8 * point) |
         ((word >> 8) & belowPoint);
}

// A field of at most 16 bytes whose shown digits (integerDigits +
// decimals, decimals from 1 to 6) end one word of eight digits, the first
// digit in its lowest byte: built in registers and stored once, so that no
// byte is read back from memory just written, a wait as long as the whole
// field takes otherwise. The field is laid out right-aligned in a frame of
// two words, its decimals in place in the last word and its integer digits
// one byte below them, to leave room for the point; then the frame is
// shifted down to start the text. False where the target keeps the bytes of
// a word the other way round, or has no 128-bit integers for a field past
// eight bytes.
[[gnu::always_inline]] inline bool fieldInRegisters(ShortText& text, std::uint64_t word,
                                                    bool negative, std::int32_t integerDigits,
                                                    std::int32_t decimals, std::int32_t width) {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr std::uint64_t blankWord = 0x2020'2020'2020'2020u;
  constexpr std::uint64_t minusOverBlank = '-' ^ ' ';
  const std::uint64_t last = lastWordWithPoint(word, decimals);
  // The frame's byte of the first integer digit shown, from 7 to 14.
  const std::int32_t first = 15 - decimals - integerDigits;
  const std::int32_t length = 16 - first + (negative ? 1 : 0);
  const std::int32_t size = width > length ? width : length;
  if (size <= 8) {
    // All in the last word: blanks below the first digit, the sign among them.
    const std::uint64_t below = (std::uint64_t{1} << (8 * (first - 8))) - 1;
    std::uint64_t field = (last & ~below) | (blankWord & below);
    if (negative) field ^= minusOverBlank << (8 * (first - 9));
    field >>= 8 * (8 - size);
    std::memcpy(text.bytes, &field, sizeof field);
    text.length = static_cast<std::uint8_t>(size);
    return true;
  }
#if defined(__SIZEOF_INT128__)
  __extension__ using Frame = unsigned __int128;
  const Frame blanks = Frame{blankWord} << 64 | blankWord;
  // The first digit below the last word, shown when all eight are.
  const Frame digits = Frame{last} << 64 | Frame{word & 0xFF} << 56;
  const Frame below = (Frame{1} << (8 * first)) - 1;
  Frame field = (digits & ~below) | (blanks & below);
  if (negative) field ^= Frame{minusOverBlank} << (8 * (first - 1));
  field >>= 8 * (16 - size);
  std::memcpy(text.bytes, &field, sizeof field);
  text.length = static_cast<std::uint8_t>(size);
  return true;
#else
  return false;
#endif
}

// The chain for a value below 10, which takes no scaling: the product by
// 10^17 and its integer, then the half up at the field's last digit. Apart,
// so that the direct way's own path saves no registers for it.
[[gnu::noinline]] std::uint64_t nearHalfBelowTen(Unpacked a, std::int32_t decimals) {
  return roundedToDigits(timesTenToTheSeventeenRounded(a), 1 + decimals);
}

// The field's digits as one integer below 10^8, straight from
// a * 10^decimals. The chain of roundings the digits take otherwise (the
// scaling into [1, 16), the product by 10^17 and its integer, the half up
// at the field's last digit) moves the value by far less than 1/64 of the
// last digit for a field this short, and so does taking the significand's
// top 40 bits here (an error below 2^-39 of a value below 10^8); so away
// from a half the nearest integer is the chain's. Near a half the chain
// decides: below 10 it is short, and taken here; from 10 on, false.
[[gnu::always_inline]] inline bool roundedDirectly(Unpacked a, std::int32_t decimals,
                                                   std::uint64_t& rounded) {
  // Below 2^-24 the value times 10^6 is below 0.06.
  if (a.significand == 0 || a.exponent < -24) {
    rounded = 0;
    return true;
  }
  if (a.exponent > 26) return false;  // from 2^27 on, more than eight digits
  // The top 40 bits times at most 10^6 fit 64 bits; the binary point then
  // lies `shift` bits up, from 13 to 63.
  const std::uint64_t scaled = (a.significand >> 24) * powersOfTenU64[decimals];
  const int shift = 39 - a.exponent;
  const std::uint64_t integer = scaled >> shift;
  if (integer >= tenToThe8) return false;
  const std::uint64_t fraction = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const std::uint64_t distance = fraction > half ? fraction - half : half - fraction;
  if (distance <= half >> 5) {
    if (!belowTen(a)) return false;
    rounded = nearHalfBelowTen(a, decimals);
    return true;
  }
  rounded = integer + (fraction > half ? 1 : 0);
  return rounded < tenToThe8;
}

// The shortest way to the common field: 1 to 6 decimals, a width of at most
// 16, a zero or a normal value whose digits are at most eight, and not near
// a half from 10 on. False, with nothing written, for any other.
[[gnu::always_inline]] inline bool directField(ShortText& text, ExtendedBits bits,
                                               std::int32_t width, std::int32_t decimals) {
  if (decimals < 1 || decimals > 6 || width < 0 || width > 16) return false;
  Unpacked a;
  std::uint64_t rounded;
  if (!unpackNormal(bits, a) || !roundedDirectly(a, decimals, rounded)) return false;
  return fieldInRegisters(text, eightDigits(static_cast<std::uint32_t>(rounded)),
                          (bits.signExponent & 0x8000) != 0, integerDigitsOf(rounded, decimals),
                          decimals, width);
}

// The short field from the decimal form, where the direct way leaves it to
// the chain (near a half): D[0] .. D[count] rounded, then the field in
// registers. False, with nothing written, past eight digits or 16 bytes.
bool shortField(ShortText& text, ScaledDecimal parts, bool negative, std::int32_t width,
                std::int32_t decimals) {
  const std::int32_t count = parts.exponent + 1 + decimals;
  const std::uint64_t rounded = roundedToDigits(parts.mantissa, count);
  const std::int32_t integerDigits =
      parts.exponent + 1 + (rounded >= powersOfTenU64[count] ? 1 : 0);
  return width <= 16 && rounded < tenToThe8 && integerDigits + decimals <= 8 &&
         fieldInRegisters(text, eightDigits(static_cast<std::uint32_t>(rounded)), negative,
                          integerDigits, decimals, width);
}

// A fixed field of more than eight digits (up to 36 integer digits and 6
// decimals, a width of at most 32), stored straight into the text, so that
// no byte is read back: blanks first; then D[0] .. D[18] as one run, placed
// so that the first digit shown lands where it belongs, with zeros after
// D[18]; then the last eight bytes, the point among them, built in
// registers as the short field builds them; last the byte before the
// digits, which the run's D[0] may have covered, and the length.
bool wideField(ShortText& text, ScaledDecimal parts, bool negative, std::int32_t width,
               std::int32_t decimals) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (width > 32) return false;
  const std::int32_t count = parts.exponent + 1 + decimals;
  // D[0] .. D[count] as one integer, and D[0] .. D[18] with zeros after D[count].
  const std::uint64_t upToCount =
      count < generatedDigits ? roundedToDigits(parts.mantissa, count) : parts.mantissa;
  const std::uint64_t run =
      count < generatedDigits ? upToCount * powersOfTenU64[generatedDigits - count] : upToCount;
  const std::int32_t carried = run >= tenToThe18 ? 1 : 0;
  const std::int32_t integerDigits = parts.exponent + 1 + carried;
  const std::int32_t sign = negative ? 1 : 0;
  const std::int32_t length = sign + integerDigits + 1 + decimals;
  const std::int32_t size = width > length ? width : length;
  const std::int32_t first = size - length + sign;  // the first digit's byte
  // The text's bytes start one byte into it, after the length: the run may
  // begin on the length, which is written last.
  auto* const whole = reinterpret_cast<std::uint8_t*>(&text);
  std::memset(text.bytes, ' ', 48);
  std::uint8_t* const runStart = whole + first + carried;
  runStart[0] = static_cast<std::uint8_t>('0' + carried);
  writeEighteenDigits(run - (carried != 0 ? tenToThe18 : 0), reinterpret_cast<char*>(runStart + 1));
  // The last eight digits, D[count - 7] .. D[count], zeros past D[18].
  std::uint64_t lastEight = upToCount % tenToThe8;
  if (count > generatedDigits) {
    std::memset(runStart + generatedDigits + 1, '0', 32);
    const std::int32_t zeros = count - generatedDigits;
    lastEight = zeros >= 8 ? 0 : upToCount % powersOfTenU64[8 - zeros] * powersOfTenU64[zeros];
  }
  const std::uint64_t last =
      lastWordWithPoint(eightDigits(static_cast<std::uint32_t>(lastEight)), decimals);
  std::memcpy(text.bytes + size - 8, &last, sizeof last);
  if (first > 0) text.bytes[first - 1] = negative ? '-' : ' ';
  text.length = static_cast<std::uint8_t>(size);
  return true;
}

// The exponent form of a width of at most 16, built in registers and
// stored once: shown digits (width - 8, at least 2) need no blanks before
// the sign, and with the point, the E, its sign and four digits they fill
// at most 16 bytes. False where the target keeps the bytes of a word the
// other way round, or has no 128-bit integers.
bool exponentFieldInRegisters(ShortText& text, ScaledDecimal parts, bool negative,
                              std::int32_t width) {
#if defined(__SIZEOF_INT128__)
  if constexpr (std::endian::native != std::endian::little) return false;
  if (width > 16) return false;
  const std::int32_t shown = width - exponentFormOverhead < 2 ? 2 : width - exponentFormOverhead;
  // D[0] .. D[shown]; a 1 in D[0] is shown first, one place up.
  const std::uint64_t rounded = roundedToDigits(parts.mantissa, shown);
  const bool carried = rounded >= powersOfTenU64[shown];
  const std::int32_t exponent = parts.exponent + (carried ? 1 : 0);
  const std::uint64_t digits = carried ? rounded / 10 : rounded;
  const std::uint64_t word =
      eightDigits(static_cast<std::uint32_t>(digits * powersOfTenU64[8 - shown]));
  __extension__ using Frame = unsigned __int128;
  // The first digit, the point, the other shown digits.
  const Frame mantissa =
      (Frame{word & 0xFF} | Frame{'.'} << 8 | Frame{word & ~std::uint64_t{0xFF}} << 8) &
      ((Frame{1} << (8 * (shown + 1))) - 1);
  const auto magnitude = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
  std::uint16_t high, low;
  std::memcpy(&high, digitPairs + 2 * (magnitude / 100), 2);
  std::memcpy(&low, digitPairs + 2 * (magnitude % 100), 2);
  const std::uint64_t tail =
      std::uint64_t{'E'} | std::uint64_t{static_cast<std::uint8_t>(exponent < 0 ? '-' : '+')} << 8 |
      std::uint64_t{high} << 16 | std::uint64_t{low} << 32;
  const Frame field = Frame{static_cast<std::uint8_t>(negative ? '-' : ' ')} | mantissa << 8 |
                      Frame{tail} << (8 * (shown + 2));
  std::memcpy(text.bytes, &field, sizeof field);
  text.length = static_cast<std::uint8_t>(shown + exponentFormOverhead);
  return true;
#else
  static_cast<void>(text);
  static_cast<void>(parts);
  static_cast<void>(negative);
  static_cast<void>(width);
  return false;
#endif
}

// Apart, so that the direct path saves and restores no more than it uses:
// the fixed fields of 1 to 6 decimals and the short exponent forms from the
// decimal form in integers, or else the general path.
[[gnu::noinline]] void otherField(ShortText& text, Extended x, std::int32_t width,
                                  std::int32_t decimals) {
  const ExtendedBits bits = x.bits();
  const bool negative = (bits.signExponent & 0x8000) != 0;
  ScaledDecimal parts;
  if (decimals >= 1 && decimals <= 6 && width >= 0 && decimalInIntegers(bits, false, parts)) {
    if (parts.exponent > largestFixedExponent) {
      if (exponentFieldInRegisters(text, parts, negative, width)) return;
    } else if (parts.exponent + 1 + decimals <= 8
                   ? shortField(text, parts, negative, width, decimals)
                   : wideField(text, parts, negative, width, decimals)) {
      return;
    }
  }
  TextOut out(text);
  buildField(out, x, width, decimals);
}

}  // namespace

ShortText formatFixed(Extended x, std::int32_t width, std::int32_t decimals) {
  ShortText text;
  // The dialogue's field, with its shifts and masks as constants.
  const bool direct = width == 8 && decimals == 3 ? directField(text, x.bits(), 8, 3)
                                                  : directField(text, x.bits(), width, decimals);
  if (!direct) otherField(text, x, width, decimals);
  return text;
}

}  // namespace max3
