// The fixed form of a field: [blanks] [-] integer digits [. decimals]. The
// layout byte by byte, and its fast forms: the direct field, straight from
// the value for the common field, here inline; the short field built in
// registers and the wide one stored straight into the text.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_form.h"
#include "integer_steps.h"
#include "path_probe.h"
#include "short_text.h"

namespace max3 {

inline constexpr std::int32_t largestFixedExponent = 35;

// The fixed form's digits: D[0] .. D[count] rounded, count the integer
// digits and the decimals; one more integer digit shown when D[0] is 1.
struct FixedDigits {
  RoundedDigits rounded;
  std::int32_t count;
  std::int32_t integerDigits;
};
inline FixedDigits fixedDigitsOf(DecimalForm form, std::int32_t decimals) {
  const std::int32_t count = form.exponent + 1 + decimals;
  const RoundedDigits rounded = digitsUpTo(form.mantissa, count);
  return {rounded, count, form.exponent + 1 + (rounded.carried ? 1 : 0)};
}

// --- The direct field ---

// The count of integer digits a field shows for `rounded`, its digits
// with `decimals` of them after the point: all above the decimals, and at
// least one; counted beside the digits rather than after them.
inline std::int32_t integerDigitsOf(std::uint32_t rounded, std::int32_t decimals) {
  const std::int32_t digits = digitCount(rounded);
  return (digits > decimals ? digits - decimals : 1);
}

// The last eight bytes of a field of 1 to 6 decimals whose digits end
// `word` (eight digits, the first in its lowest byte): the decimals in
// place, the point below them, and the integer digits one byte further
// down, the word's first digit dropped to make room.
inline std::uint64_t lastWordWithPoint(std::uint64_t word, std::int32_t decimals) {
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
  if constexpr (!wordsInMemoryOrder) return false;
  constexpr std::uint64_t blankWord = 0x2020'2020'2020'2020u;
  constexpr std::uint64_t minusOverBlank = '-' ^ ' ';
  const std::uint64_t last = lastWordWithPoint(word, decimals);
  // The frame's byte of the first integer digit shown, from 7 to 14.
  const std::int32_t first = 15 - decimals - integerDigits;
  assert(first >= 7 && first <= 14);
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
#if MAX3_FIELD_FRAME
  using Frame = FieldFrame;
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

// The digits of a field below 10 near a half, by the digit rule the field's
// digits take: the product by 10^17 and its integer, then the half up at
// the field's last digit (a value below 10 takes no scaling). Inline: out
// of line, writing -0.0005 at 8:3 took 10.5 ns where it takes 9.9, and the
// other fields no less.
inline std::uint64_t fieldDigitsNearAHalf(Unpacked a, std::int32_t decimals) {
  notePath(NumberPath::fieldDirectNearAHalf);
  return roundToDigits(roundTimesTenTo17(a), 1 + decimals);
}

// The field's digits as one integer below 10^8, straight from
// v = a * 10^decimals, for 1 to 6 decimals.
//
// Why it is exact away from a half: the digit rule the field follows otherwise
// (the scaling into [1, 16), the product by 10^17 rounded to 64 bits and
// then to an integer, the half up at the field's last digit) moves v, below
// 10^8 < 2^27, by less than 2^-34 of its unit before the last rounding: at
// most four roundings to 64 bits, each by at most 2^-64 relative (4 * 2^27 *
// 2^-64 = 2^-35), and the integer at the 17th decimal by at most 1/2 *
// 10^-(17 - decimals) <= 1/2 * 10^-11 < 2^-37. Taking the significand's top
// 40 bits here errs by less than 2^-39 relative, below 2^27 * 2^-39 = 2^-12
// of v's unit. So where v's fraction lies more than 1/64 of its unit from a
// half, both stay on its side, and the nearest integer is the rule's.
// Nearer a half the rule itself decides: below 10 it is short, and taken here;
// from 10 on, false.
[[gnu::always_inline]] inline bool roundDirectly(Unpacked a, std::int32_t decimals,
                                                 std::uint64_t& rounded) {
  // Below 2^-24 the value times 10^6 is below 0.06: it rounds to 0.
  if (a.significand == 0 || a.exponent < -24) {
    rounded = 0;
    return true;
  }
  if (a.exponent > 26) return false;  // from 2^27 on, more than eight digits
  // The top 40 bits times at most 10^6 < 2^20 fit 64 bits; the binary point
  // then lies `shift` bits up, from 13 to 63.
  assert(decimals >= 0 && decimals <= 6);
  static_assert(std::uint64_t{1} << 40 <= UINT64_MAX / 1'000'000, "40 bits times 10^6");
  const std::uint64_t scaled = (a.significand >> 24) * powersOfTenU64[decimals];
  const int shift = 39 - a.exponent;
  assert(shift >= 13 && shift <= 63);
  const std::uint64_t integer = scaled >> shift;
  if (integer >= tenToThe8) return false;
  const std::uint64_t fraction = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const std::uint64_t distance = fraction > half ? fraction - half : half - fraction;
  if (distance <= half >> 5) {
    if (!decimal_form::belowTen(a)) return false;
    // v exactly on a half (the significand's bits below the top 40 are 0s,
    // as 0.0625's are): the rule's product m * 10^17 = v * 10^(17 -
    // decimals) is then an integer below 10 * 10^17 < 2^60, exact in 64
    // bits, and so is its integer; the digit after the field's last is 5,
    // the rest 0s, and the half up gives v's integer and one.
    if (fraction == half && (a.significand << 40) == 0) {
      rounded = integer + 1;
      return true;
    }
    rounded = fieldDigitsNearAHalf(a, decimals);
    return true;
  }
  rounded = integer + (fraction > half ? 1 : 0);
  return rounded < tenToThe8;
}

// The shortest way to the common field: 1 to 6 decimals, a width of at most
// 16, a zero or a normal value whose digits are at most eight, and not near
// a half from 10 on. False, with nothing written, for any other.
[[gnu::always_inline]] inline bool directField(ShortText& text, Unpacked a, bool negative,
                                               std::int32_t width, std::int32_t decimals) {
  if (decimals < 1 || decimals > 6 || width < 0 || width > 16) return false;
  std::uint64_t rounded;
  if (!roundDirectly(a, decimals, rounded)) return false;
  if (!fieldInRegisters(text, eightDigits(static_cast<std::uint32_t>(rounded)), negative,
                        integerDigitsOf(static_cast<std::uint32_t>(rounded), decimals), decimals,
                        width))
    return false;
  notePath(NumberPath::fieldDirect);
  return true;
}

// --- From the decimal form ---

// The layout, byte by byte.
void fixedForm(ShortText& text, bool negative, const FixedDigits& d, std::int32_t width,
               std::int32_t decimals);

// The short field from the decimal form, where the direct field leaves it
// to the digit rule (near a half, or from the arithmetic's decimal form): up to
// eight digits and 16 bytes, in registers as the direct field builds it.
// False, with nothing written, for any other.
inline bool shortFieldInRegisters(ShortText& text, const FixedDigits& d, bool negative,
                                  std::int32_t width, std::int32_t decimals) {
  if (width > 16 || d.rounded.value >= tenToThe8 || d.integerDigits + decimals > 8) return false;
  if (!fieldInRegisters(text, eightDigits(static_cast<std::uint32_t>(d.rounded.value)), negative,
                        d.integerDigits, decimals, width))
    return false;
  notePath(NumberPath::fieldShortInRegisters);
  return true;
}

// D[count - 7] .. D[count] of a run of D[1] .. D[18] and zeros after them,
// for count from 9 on, as a word in memory order: taken from the run's words
// by a shift, not computed again. D[k] is byte k + 5 of the words one after
// another, the pair in the top two bytes of the first, so D[count - 7] is
// byte count - 2; from count 26 on the eight are zeros.
inline std::uint64_t lastEightOfRun(const EighteenDigits& run, std::int32_t count) {
  assert(count >= 9);
  constexpr std::uint64_t zeroDigits = 0x3030'3030'3030'3030u;
  const std::uint64_t words[5] = {std::uint64_t{run.pair} << 48, run.high, run.low, zeroDigits,
                                  zeroDigits};
  const std::int32_t start = (count < 26 ? count : 26) - 2;
  const std::uint64_t* const word = words + (start >> 3);
  const unsigned shift = 8 * static_cast<unsigned>(start & 7);
  return (word[0] >> shift) | ((word[1] << 1) << (63 - shift));
}

// A fixed field of more than eight digits (up to 37 integer digits and 6
// decimals, a width of at most 32), stored straight into the text, so that
// no byte is read back: blanks first; then D[0] .. D[18] as one run, placed
// so that the first digit shown lands where it belongs, with zeros after
// D[18]; then the last eight bytes, the point among them, shifted out of
// the run's words; last the byte before the digits, which the run's D[0]
// may have covered, and the length.
inline bool wideFieldInText(ShortText& text, const FixedDigits& d, bool negative,
                            std::int32_t width, std::int32_t decimals) {
  if constexpr (!wordsInMemoryOrder) return false;
  if (width > 32) return false;
  const std::int32_t count = d.count;
  const std::uint64_t upToCount = d.rounded.value;
  // D[0] .. D[18], with zeros after D[count].
  const std::uint64_t run =
      count < generatedDigits ? upToCount * powersOfTenU64[generatedDigits - count] : upToCount;
  const std::int32_t carried = d.rounded.carried ? 1 : 0;
  const std::int32_t sign = negative ? 1 : 0;
  const std::int32_t length = sign + d.integerDigits + 1 + decimals;
  const std::int32_t size = width > length ? width : length;
  const std::int32_t first = size - length + sign;  // the first digit's byte
  // The run begins one byte before the first digit shown, on `lead` when
  // that digit starts the text.
  std::memset(text.bytes, ' ', 48);
  std::uint8_t* const runStart =
      reinterpret_cast<std::uint8_t*>(&text) + offsetof(ShortText, lead) + first + carried;
  runStart[0] = static_cast<std::uint8_t>('0' + carried);
  const EighteenDigits digits = eighteenDigits(run - (carried != 0 ? tenToThe18 : 0));
  std::memcpy(runStart + 1, &digits.pair, sizeof digits.pair);
  std::memcpy(runStart + 3, &digits.high, sizeof digits.high);
  std::memcpy(runStart + 11, &digits.low, sizeof digits.low);
  if (count > generatedDigits) std::memset(runStart + generatedDigits + 1, '0', 32);
  const std::uint64_t last = lastWordWithPoint(lastEightOfRun(digits, count), decimals);
  std::memcpy(text.bytes + size - 8, &last, sizeof last);
  if (first > 0) text.bytes[first - 1] = negative ? '-' : ' ';
  text.length = static_cast<std::uint8_t>(size);
  notePath(NumberPath::fieldWideInText);
  return true;
}

// The field of an integer v from 16 to below 10^17, at 1 to 6 decimals and
// a width of at most 32, where the direct field leaves it (more than eight
// digits with the decimals): v's own digits, the point and zeros, written
// from v with no decimal form. That is the field the digit rule gives: v's
// decimal form is exact (decimal_form::ofAnInteger, the same bounds), and
// rounding it at the field's last decimal, at least two places below the
// units, drops only zeros. Stored straight into the text: blanks, then the
// digits above v's last eight, those eight, and the point with the zeros,
// one word each, each word's bytes past its part covered by the next.
// False, with nothing written, for any other value or field.
inline bool integerFieldInText(ShortText& text, Unpacked a, bool negative, std::int32_t width,
                               std::int32_t decimals) {
  if constexpr (!wordsInMemoryOrder) return false;
  if (decimals < 1 || decimals > 6 || width > 32) return false;
  if (a.exponent < 4 || a.exponent > 56) return false;
  if ((a.significand << (a.exponent + 1)) != 0) return false;  // a fraction
  const std::uint64_t v = a.significand >> (63 - a.exponent);
  if (v >= tenToThe17) return false;
  const std::int32_t digits = wideDigitCount(v);  // 2 to 17
  const std::int32_t sign = negative ? 1 : 0;
  const std::int32_t length = sign + digits + 1 + decimals;  // at most 25
  const std::int32_t size = width > length ? width : length;
  const std::int32_t first = size - length + sign;  // the first digit's byte
  std::memset(text.bytes, ' ', 32);
  if (negative) text.bytes[first - 1] = '-';
  std::uint8_t* out = text.bytes + first;
  // A number of up to eight digits, from the word's lowest byte, its leading
  // zeros shifted out.
  const auto put = [&out](std::uint32_t n, std::int32_t count) {
    const std::uint64_t word = eightDigits(n) >> (8 * (8 - count));
    std::memcpy(out, &word, sizeof word);
    out += count;
  };
  if (digits <= 8) {
    put(static_cast<std::uint32_t>(v), digits);
  } else {
    auto head = static_cast<std::uint32_t>(v / tenToThe8);  // 1 to 9 digits
    std::int32_t headDigits = digits - 8;
    if (headDigits == 9) {
      *out++ = static_cast<std::uint8_t>('0' + head / tenToThe8);
      head %= static_cast<std::uint32_t>(tenToThe8);
      headDigits = 8;
    }
    put(head, headDigits);
    put(static_cast<std::uint32_t>(v % tenToThe8), 8);
  }
  // '.' in the lowest byte, then seven '0's: the decimals are the first of them.
  constexpr std::uint64_t pointAndZeros = 0x3030'3030'3030'302Eu;
  std::memcpy(out, &pointAndZeros, sizeof pointAndZeros);
  text.length = static_cast<std::uint8_t>(size);
  notePath(NumberPath::fieldOfAnInteger);
  return true;
}

// The field, for a width from 0 to 255 and decimals from 0 to 216.
inline void writeFixedField(ShortText& text, DecimalForm form, bool negative, std::int32_t width,
                            std::int32_t decimals) {
  const FixedDigits digits = fixedDigitsOf(form, decimals);
  if (decimals >= 1 && decimals <= 6 &&
      (digits.count <= 8 ? shortFieldInRegisters(text, digits, negative, width, decimals)
                         : wideFieldInText(text, digits, negative, width, decimals)))
    return;
  fixedForm(text, negative, digits, width, decimals);
}

}  // namespace max3
