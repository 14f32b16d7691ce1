// File names are kept as UTF-8 on every system; their text for a report.
#include "platform.h"

namespace max3::platform {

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
