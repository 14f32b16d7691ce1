#include "channel/number_io.h"

namespace max3 {

ReadNumber readReal(TextChannel& channel) {
  CharResult c = readChar(channel);
  while (!c.end && c.byte <= largestBlank)
    c = readChar(channel);
  if (c.end) return {};
  unreadChar(channel);

  std::uint8_t token[maxTokenLength];
  std::uint32_t length = 0;
  while (length < maxTokenLength) {
    c = readChar(channel);
    if (c.end) break;
    if (c.byte <= largestBlank) {
      unreadChar(channel);
      break;
    }
    token[length++] = c.byte;
  }

  // Parsed as characters of the process's encoding, as the token was typed.
  length = platform::narrowToCharacters(token, length);
  const ParseResult parsed = parseRealToStore(token, length);
  // An overflow leaves at once, with nothing recorded.
  if (parsed.flags != 0) return {parsed.value, parsed.flags};
  if (parsed.errorPosition != 0) pendingIoError = invalidNumericInput;
  return {parsed.value, 0};
}

void skipLine(TextChannel& channel) {
  for (;;) {
    const CharResult c = readChar(channel);
    if (c.end || c.byte == '\n') return;
  }
}

TextChannel& writeFixed(TextChannel& channel, double x, std::int32_t width, std::int32_t decimals) {
  return writePadded(channel, formatFixed(x, width, decimals), width);
}

}  // namespace max3
