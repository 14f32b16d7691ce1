// Building short UTF-16 texts in fixed buffers, with no memory taken, so
// that the reports can be written even from a fault handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform.h"

namespace max3 {

// Writes `value` in decimal at `out`; returns the characters written.
inline std::size_t writeDecimal(std::int64_t value, char16_t* out) {
  char16_t digits[20];
  std::size_t count = 0;
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = u'-';
  while (count > 0)
    out[length++] = digits[--count];
  return length;
}

inline constexpr std::size_t maxHexDigits = 16;
inline constexpr std::size_t maxNameCharacters = 260;

// Uppercase hexadecimal with at least `minimum` digits, and at most 16: `out`
// needs room for 16.
inline std::size_t writeHex(std::uint64_t value, std::size_t minimum, char16_t* out) {
  if (minimum > maxHexDigits) minimum = maxHexDigits;
  char16_t digits[maxHexDigits];
  std::size_t count = 0;
  do {
    digits[count++] = u"0123456789ABCDEF"[value & 15];
    value >>= 4;
  } while (value != 0);
  std::size_t length = 0;
  for (; count + length < minimum; ++length)
    out[length] = u'0';
  while (count > 0)
    out[length++] = digits[--count];
  return length;
}

class TextBuilder {
 public:
  TextBuilder(char16_t* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
  TextBuilder& text(std::u16string_view part) {
    for (char16_t c : part)
      put(c);
    return *this;
  }
  TextBuilder& ascii(std::string_view part) {
    for (char c : part)
      put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return *this;
  }
  // A file name's UTF-8 bytes, decoded, at most `limit` characters.
  TextBuilder& name(std::string_view bytes, std::size_t limit) {
    char16_t decoded[maxNameCharacters];
    if (limit > maxNameCharacters) limit = maxNameCharacters;
    return text({decoded, platform::decodeText(bytes, decoded, limit)});
  }
  // In decimal, blanks in front up to `width` characters.
  TextBuilder& decimal(std::int64_t value, std::size_t width) {
    char16_t digits[24];
    const std::size_t length = writeDecimal(value, digits);
    for (std::size_t i = length; i < width; ++i)
      put(u' ');
    return text({digits, length});
  }
  TextBuilder& hex(std::uint64_t value, std::size_t minimum) {
    char16_t digits[maxHexDigits];
    return text({digits, writeHex(value, minimum, digits)});
  }
  std::u16string_view view() const { return {out_, length_}; }

 private:
  void put(char16_t c) {
    if (length_ < capacity_) out_[length_++] = c;
  }
  char16_t* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

}  // namespace max3
