// Test helpers for the program's UTF-16 texts, which are ASCII.
#pragma once

#include <string>
#include <string_view>

namespace max3::testing {

inline std::string ascii(std::u16string_view text) {
  std::string out;
  for (char16_t c : text)
    out += static_cast<char>(c);
  return out;
}

}  // namespace max3::testing
