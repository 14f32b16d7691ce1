#include "channel/format_fixed.h"

#include <cstring>
#include <string_view>

#include "channel/power_of_ten.h"

namespace max3 {
namespace {

// floor(log10(2) * 65536): estimates a decimal exponent from a binary one.
constexpr std::int32_t log10Of2Scaled = 19728;
constexpr std::int32_t largestFixedExponent = 35;
constexpr std::uint64_t tenToThe17 = 100'000'000'000'000'000u;
constexpr std::uint64_t tenToThe18 = 1'000'000'000'000'000'000u;
// Characters of the exponent form besides its digits: sign, point, E, sign, 4 digits.
constexpr std::int32_t exponentFormOverhead = 8;

// "00" to "99": two digits a step.
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445"
    "46474849505152535455565758596061626364656667686970717273747576777879808182838485868788899091"
    "9293949596979899";

// The nine digits of n < 10^9, with leading zeros. n / 10^8 is held as a
// fixed-point number with 57 fraction bits; each step multiplies the
// fraction by 100 and takes the next two digits from the integer part. The
// factor is rounded up, and its error stays below the weight of the last
// digit throughout.
void writeNineDigits(std::uint32_t n, char* out) {
  constexpr int fractionBits = 57;
  constexpr std::uint64_t fraction = (std::uint64_t{1} << fractionBits) - 1;
  constexpr std::uint64_t scale = ((std::uint64_t{1} << fractionBits) + 99'999'999) / 100'000'000;
  std::uint64_t t = n * scale;
  out[0] = static_cast<char>('0' + (t >> fractionBits));
  for (int i = 1; i < 9; i += 2) {
    t = (t & fraction) * 100;
    const std::size_t pair = static_cast<std::size_t>(t >> fractionBits);
    out[i] = digitPairs[2 * pair];
    out[i + 1] = digitPairs[2 * pair + 1];
  }
}

constexpr std::uint64_t powersOfTenU64[] = {1,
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
                                            100'000'000'000'000'000};

// v / 10^k for k from 0 to 17, each divisor a constant, so that the
// division is a multiplication.
std::uint64_t dividedByPowerOfTen(std::uint64_t v, std::int32_t k) {
  switch (k) {
#define MAX3_DIVIDE_CASE(n) \
  case n:                   \
    return v / powersOfTenU64[n];
    MAX3_DIVIDE_CASE(0)
    MAX3_DIVIDE_CASE(1)
    MAX3_DIVIDE_CASE(2)
    MAX3_DIVIDE_CASE(3)
    MAX3_DIVIDE_CASE(4)
    MAX3_DIVIDE_CASE(5)
    MAX3_DIVIDE_CASE(6)
    MAX3_DIVIDE_CASE(7)
    MAX3_DIVIDE_CASE(8)
    MAX3_DIVIDE_CASE(9)
    MAX3_DIVIDE_CASE(10)
    MAX3_DIVIDE_CASE(11)
    MAX3_DIVIDE_CASE(12)
    MAX3_DIVIDE_CASE(13)
    MAX3_DIVIDE_CASE(14)
    MAX3_DIVIDE_CASE(15)
    MAX3_DIVIDE_CASE(16)
#undef MAX3_DIVIDE_CASE
    default:
      return v / powersOfTenU64[17];
  }
}

// The `count` lowest digits of v, with leading zeros, two at a step from the
// right.
void writeDigits(std::uint64_t v, std::int32_t count, char* out) {
  std::int32_t at = count;
  while (at >= 2) {
    const std::size_t pair = static_cast<std::size_t>(v % 100);
    v /= 100;
    out[--at] = digitPairs[2 * pair + 1];
    out[--at] = digitPairs[2 * pair];
  }
  if (at == 1) out[0] = static_cast<char>('0' + v % 10);
}

// The eighteen digits of v < 10^18, as two independent halves.
void writeEighteenDigits(std::uint64_t v, char* out) {
  constexpr std::uint64_t tenToThe9 = 1'000'000'000u;
  writeNineDigits(static_cast<std::uint32_t>(v / tenToThe9), out);
  writeNineDigits(static_cast<std::uint32_t>(v % tenToThe9), out + 9);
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
  void put(std::string_view part) {
    for (char c : part)
      *cursor_++ = static_cast<std::uint8_t>(c);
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
  void digits(const DigitString& from, std::int32_t start, std::int32_t count) {
    const auto first = static_cast<std::size_t>(start);
    if (count <= burst && room() >= burst && first + burst <= sizeof from.digit) {
      std::memcpy(cursor_, from.digit + first, burst);
      cursor_ += count;
      return;
    }
    put({from.digit + first, static_cast<std::size_t>(count)});
  }

 private:
  static constexpr std::int32_t burst = 16;
  std::int32_t room() const {
    return static_cast<std::int32_t>(text_.bytes + sizeof text_.bytes - cursor_);
  }
  ShortText& text_;
  std::uint8_t* cursor_;
};

void exponentForm(TextOut& out, bool negative, DecimalParts parts, std::int32_t width) {
  std::int32_t shown = width - exponentFormOverhead;
  if (shown < 2) shown = 2;
  if (shown > generatedDigits) shown = generatedDigits;
  DigitString digits;
  generateDigits(parts.mantissa, shown, digits);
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
  std::int32_t magnitude = parts.exponent < 0 ? -parts.exponent : parts.exponent;
  char exponentDigits[4];
  for (int i = 3; i >= 0; --i, magnitude /= 10)
    exponentDigits[i] = static_cast<char>('0' + magnitude % 10);
  out.put({exponentDigits, 4});
}

void fixedForm(TextOut& out, bool negative, DecimalParts parts, std::int32_t width,
               std::int32_t decimals) {
  std::int32_t integerDigits = parts.exponent + 1;
  DigitString digits;
  generateDigits(parts.mantissa, integerDigits + decimals, digits);
  std::int32_t start = 1;
  if (digits.digit[0] == '1') {
    ++integerDigits;
    start = 0;
  }
  const std::int32_t length =
      integerDigits + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
  out.blanks(width - length);
  if (negative) out.put('-');
  out.digits(digits, start, integerDigits);
  if (decimals > 0) {
    out.put('.');
    out.digits(digits, start + integerDigits, decimals);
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
  ArithmeticFlags unused = 0;
  std::uint64_t v = multiply(m, Extended::fromInteger(tenToThe17), unused).roundedToUnsigned();
  const bool carried = v >= tenToThe18;
  if (carried) v -= tenToThe18;
  if (count >= generatedDigits) {
    digits.digit[0] = carried ? '1' : '0';
    writeEighteenDigits(v, digits.digit + 1);
    for (std::int32_t i = generatedDigits + 1; i <= count; ++i)
      digits.digit[i] = '0';
    return;
  }
  // Only D[0] to D[count] are used: the first count + 1 digits of v, rounded
  // half up at the last, and the carry slot. A carry out of the rounding
  // never meets a carried D[0]: then v < 6 * 10^17, so D[1] is 5 at most.
  const std::uint64_t kept = dividedByPowerOfTen(v, generatedDigits - 1 - count);
  std::uint64_t rounded = kept / 10 + (kept % 10 >= 5 ? 1 : 0);
  if (carried) rounded += powersOfTenU64[count];
  writeDigits(rounded, count + 1, digits.digit);
}

namespace {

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
  const Extended a = x.magnitude();
  if (decimals < 0) {
    exponentForm(out, negative, normalizeDecimal(a), width);
    return;
  }
  if (decimals > maxDecimals) decimals = maxDecimals;
  DecimalParts parts{a, 0};
  if (a >= Extended::fromInteger(10)) {
    parts = normalizeDecimal(a);
    if (parts.exponent > largestFixedExponent) {
      exponentForm(out, negative, parts, width);
      return;
    }
  }
  fixedForm(out, negative, parts, width, decimals);
}

}  // namespace

ShortText formatFixed(Extended x, std::int32_t width, std::int32_t decimals) {
  ShortText text;
  {
    TextOut out(text);
    buildField(out, x, width, decimals);
  }
  return text;
}

}  // namespace max3
