#include "number_io.h"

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
  const StoredReading read = parseRealToStore(token, length);
  // An overflow in reading leaves at once, with nothing recorded.
  if (read.readFlags() != 0) return {read.value, read.readFlags(), 0};
  if (read.errorPosition() != 0) pendingIoError = invalidNumericInput;
  return {read.value, 0, read.storeFlags()};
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
