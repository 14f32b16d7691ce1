/*
 * Turns bytes of the input channel into extended reals. readReal gathers a token in a local buffer
 * and hands it to parseReal, which works on memory alone and reports trouble as a position;
 * readReal turns that position into the pending I/O error. skipLine drops the rest of a line from
 * the same channel.
 */
#include "channel/real_reader.h"

#include "channel/power_of_ten.h"

namespace max3 {
namespace {

bool isDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// Exponent digits beyond this no longer change the outcome (any |n| from
// 5120 on is infinity or zero); holding X here keeps it from overflowing.
constexpr std::int32_t exponentCeiling = 100'000'000;

}  // namespace

ParseResult parseReal(const std::uint8_t* text, std::uint32_t length) {
  std::uint32_t at = 0;
  auto failAt = [&at](Extended value) {
    return ParseResult{value, static_cast<std::int32_t>(at + 1)};
  };

  while (at < length && text[at] == ' ')
    ++at;
  bool negative = false;
  if (at < length && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == length) return failAt(Extended());

  Extended value;
  std::int32_t fractionDigits = 0;
  for (; at < length && isDigit(text[at]); ++at)
    value = value.timesTenPlus(text[at] - '0');
  if (at < length && text[at] == '.') {
    for (++at; at < length && isDigit(text[at]); ++at) {
      value = value.timesTenPlus(text[at] - '0');
      ++fractionDigits;
    }
  }

  std::int32_t exponent = 0;
  bool negativeExponent = false;
  if (at < length) {
    if (text[at] != 'E' && text[at] != 'e') return failAt(value);
    ++at;
    if (at < length && (text[at] == '-' || text[at] == '+')) {
      negativeExponent = text[at] == '-';
      ++at;
    }
    if (at == length || !isDigit(text[at])) return failAt(value);
    for (; at < length; ++at) {
      if (!isDigit(text[at])) return failAt(value);
      // The last step starts below 10^8, so the exponent stays below 10^9 and fits 32 bits.
      if (exponent < exponentCeiling) exponent = exponent * 10 + (text[at] - '0');
    }
  }

  // The digits were read as one integer, so the point moves into the scale: 12.5E3 gives 125 and n
  // = 3 - 1 = 2, hence 12500.
  const std::int32_t n = (negativeExponent ? -exponent : exponent) - fractionDigits;
  value = scaleByPowerOfTen(value, n);
  if (negative) value = value.negated();
  return {value, 0};
}

Extended readReal(TextChannel& channel) {
  CharResult c = readChar(channel);
  while (!c.end && c.byte <= largestBlank)
    c = readChar(channel);
  if (c.end) return Extended();
  unreadChar(channel);

  std::uint8_t token[maxTokenLength];
  std::uint32_t length = 0;
  while (length < maxTokenLength) {
    c = readChar(channel);
    if (c.end) break;
    if (c.byte <= largestBlank) {
      // The blank goes back, so that a line end right after the token is still there for skipLine.
      // A token cut at 64 bytes leaves its remaining bytes to the next read.
      unreadChar(channel);
      break;
    }
    token[length++] = c.byte;
  }

  const ParseResult parsed = parseReal(token, length);
  if (parsed.errorPosition != 0) pendingIoError = invalidNumericInput;
  return parsed.value;
}

void skipLine(TextChannel& channel) {
  for (;;) {
    const CharResult c = readChar(channel);
    if (c.end || c.byte == '\n') return;
  }
}

}  // namespace max3
