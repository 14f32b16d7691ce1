// The exponent form of a field: [blanks] sign-or-blank, a digit, the point,
// more digits, E, the exponent's sign and four digits. The layout byte by
// byte, and a fast form of it built in registers.
#pragma once

#include <cassert>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_form.h"
#include "path_probe.h"
#include "short_text.h"

namespace max3 {

// Characters of the exponent form besides its digits: sign, point, E, sign,
// four digits.
inline constexpr std::int32_t exponentFormOverhead = 8;

// The digits an exponent form of `width` shows: n = width - 8 of them, at
// least 2 and at most 18, rounded at D[n]; a 1 in D[0] is shown first and
// moves the exponent up one. `digits` holds the shown ones as an integer.
struct ExponentFormDigits {
  std::int32_t shown;
  std::uint64_t digits;
  std::int32_t exponent;
};
inline ExponentFormDigits exponentFormDigits(DecimalForm form, std::int32_t width) {
  std::int32_t shown = width - exponentFormOverhead;
  if (shown < 2) shown = 2;
  if (shown > generatedDigits) shown = generatedDigits;
  const RoundedDigits rounded = digitsUpTo(form.mantissa, shown);
  return {shown, rounded.carried ? rounded.value / 10 : rounded.value,
          form.exponent + (rounded.carried ? 1 : 0)};
}

// E, the exponent's sign and |exponent| in four digits: below 10^4, as the
// exponent form never goes past 4951.
struct ExponentTail {
  char bytes[6];
};
inline ExponentTail exponentTail(std::int32_t exponent) {
  const auto magnitude = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
  assert(magnitude < 10'000);
  const std::size_t high = magnitude / 100;
  const std::size_t low = magnitude % 100;
  return {{'E', exponent < 0 ? '-' : '+', digitPairs[2 * high], digitPairs[2 * high + 1],
           digitPairs[2 * low], digitPairs[2 * low + 1]}};
}

// The layout, byte by byte.
void exponentForm(ShortText& text, bool negative, const ExponentFormDigits& d, std::int32_t width);

// The field for a width of at most 16, built in registers and stored once:
// the shown digits (at most 8) need no blanks before the sign, and with the
// point, the E, its sign and four digits they fill at most 16 bytes. False
// where the target keeps the bytes of a word the other way round, or has no
// 128-bit integers.
inline bool exponentFieldInRegisters(ShortText& text, bool negative, const ExponentFormDigits& d,
                                     std::int32_t width) {
#if MAX3_FIELD_FRAME
  if constexpr (!wordsInMemoryOrder) return false;
  if (width > 16) return false;
  const ExponentTail bytes = exponentTail(d.exponent);
  if (d.shown == 2) {
    // The common field's form, two digits shown: ten bytes, in two words.
    const std::uint16_t digits = digitPair(static_cast<std::size_t>(d.digits));
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.bytes, sizeof bytes.bytes);
    const std::uint64_t first = std::uint64_t{static_cast<std::uint8_t>(negative ? '-' : ' ')} |
                                std::uint64_t{digits & 0xFFu} << 8 | std::uint64_t{'.'} << 16 |
                                std::uint64_t{digits & 0xFF00u} << 16 | tail << 32;
    const std::uint64_t second = tail >> 32;
    std::memcpy(text.bytes, &first, sizeof first);
    std::memcpy(text.bytes + 8, &second, sizeof second);
    text.length = static_cast<std::uint8_t>(2 + exponentFormOverhead);
    notePath(NumberPath::fieldExponentInRegisters);
    return true;
  }
  const std::uint64_t word =
      eightDigits(static_cast<std::uint32_t>(d.digits * powersOfTenU64[8 - d.shown]));
  using Frame = FieldFrame;
  // The first digit, the point, the other shown digits.
  const Frame mantissa =
      (Frame{word & 0xFF} | Frame{'.'} << 8 | Frame{word & ~std::uint64_t{0xFF}} << 8) &
      ((Frame{1} << (8 * (d.shown + 1))) - 1);
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.bytes, sizeof bytes.bytes);
  const Frame field = Frame{static_cast<std::uint8_t>(negative ? '-' : ' ')} | mantissa << 8 |
                      Frame{tail} << (8 * (d.shown + 2));
  std::memcpy(text.bytes, &field, sizeof field);
  text.length = static_cast<std::uint8_t>(d.shown + exponentFormOverhead);
  notePath(NumberPath::fieldExponentInRegisters);
  return true;
#else
  static_cast<void>(text);
  static_cast<void>(negative);
  static_cast<void>(d);
  static_cast<void>(width);
  return false;
#endif
}

// The field, for a width from 0 to 255.
inline void writeExponentField(ShortText& text, DecimalForm form, bool negative,
                               std::int32_t width) {
  const ExponentFormDigits digits = exponentFormDigits(form, width);
  if (exponentFieldInRegisters(text, negative, digits, width)) return;
  exponentForm(text, negative, digits, width);
}

}  // namespace max3
