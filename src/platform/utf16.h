// The two halves of a UTF-16 surrogate pair, which every text conversion of
// the layers keeps together.
#pragma once

namespace max3::platform {

constexpr bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
constexpr bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace max3::platform
