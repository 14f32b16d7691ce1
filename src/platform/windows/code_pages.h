// The conversions of the Windows layer, with the code page passed in, so
// that they can be tried in any code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace max3::platform::windows {

// As encodeText, in `codePage`.
std::size_t encodeInCodePage(unsigned codePage, std::u16string_view text, std::size_t& consumed,
                             std::uint8_t* out, std::size_t capacity);
// As narrowToCharacters, for bytes in `codePage`.
std::uint32_t narrowInCodePage(unsigned codePage, std::uint8_t* bytes, std::uint32_t count);

}  // namespace max3::platform::windows
