// The process's byte encoding on POSIX systems is UTF-8.
#include "platform.h"
#include "utf16.h"

namespace max3::platform {

// The report is UTF-8 too: there is no console encoding of its own here.
std::size_t encodeText(std::u16string_view text, std::size_t& consumed, std::uint8_t* out,
                       std::size_t capacity, TextUse) {
  std::size_t written = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // A run of ASCII, as every fixed text of the program is: a unit to a
    // byte, as far as it goes and fits.
    if (text[at] < 0x80) {
      const std::size_t room = capacity - written;
      const std::size_t left = text.size() - at;
      const std::size_t most = room < left ? room : left;
      if (most == 0) break;
      std::size_t run = 0;
      do {
        out[written + run] = static_cast<std::uint8_t>(text[at + run]);
        ++run;
      } while (run < most && text[at + run] < 0x80);
      written += run;
      at += run;
      continue;
    }
    char32_t point = text[at];
    std::size_t units = 1;
    if (isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
      point = 0x10000 + ((char32_t{text[at]} - 0xD800) << 10) + (char32_t{text[at + 1]} - 0xDC00);
      units = 2;
    } else if (isHighSurrogate(text[at]) || isLowSurrogate(text[at])) {
      point = U'?';
    }
    std::uint8_t bytes[4];
    std::size_t length;
    if (point < 0x80) {
      bytes[0] = static_cast<std::uint8_t>(point);
      length = 1;
    } else if (point < 0x800) {
      bytes[0] = static_cast<std::uint8_t>(0xC0 | (point >> 6));
      bytes[1] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
      length = 2;
    } else if (point < 0x10000) {
      bytes[0] = static_cast<std::uint8_t>(0xE0 | (point >> 12));
      bytes[1] = static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F));
      bytes[2] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
      length = 3;
    } else {
      bytes[0] = static_cast<std::uint8_t>(0xF0 | (point >> 18));
      bytes[1] = static_cast<std::uint8_t>(0x80 | ((point >> 12) & 0x3F));
      bytes[2] = static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F));
      bytes[3] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
      length = 4;
    }
    if (written + length > capacity) break;
    for (std::size_t i = 0; i < length; ++i)
      out[written + i] = bytes[i];
    written += length;
    at += units;
  }
  consumed = at;
  return written;
}

// In UTF-8 no byte of a multi-byte character is below 128, so every ASCII
// byte is its own character, and every other byte is one of no number: the
// bytes parse as their characters would.
std::uint32_t narrowToCharacters(std::uint8_t*, std::uint32_t count) {
  return count;
}

}  // namespace max3::platform
