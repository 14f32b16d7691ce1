// The process's byte encoding on POSIX systems is UTF-8: UTF-16 text to its
// bytes, and file names back to text.
#include "platform/platform.h"

namespace max3::platform {
namespace {

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::size_t encodeText(std::u16string_view text, std::size_t& consumed, std::uint8_t* out,
                       std::size_t capacity) {
  std::size_t written = 0;
  std::size_t at = 0;
  while (at < text.size()) {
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

namespace {

// The code point of the well-formed sequence at `at`, with its length; a
// length of 0 for a byte that starts none.
struct Decoded {
  char32_t point;
  std::size_t length;
};

Decoded decodeOne(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t point;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (at + length > bytes.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    point = (point << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (point < least || point > 0x10FFFF || surrogate) return {0, 0};
  return {point, length};
}

}  // namespace

std::size_t decodeText(std::string_view bytes, char16_t* out, std::size_t capacity) {
  std::size_t written = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded next = decodeOne(bytes, at);
    const char32_t point = next.length == 0 ? U'?' : next.point;
    at += next.length == 0 ? 1 : next.length;
    if (point >= 0x10000) {
      if (written + 2 > capacity) break;
      out[written++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      if (written + 1 > capacity) break;
      out[written++] = static_cast<char16_t>(point);
    }
  }
  return written;
}

}  // namespace max3::platform
