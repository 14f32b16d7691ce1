// A short byte text, as the field writer builds it and the channel appends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace max3 {

// Up to 255 bytes with their length.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): the bytes, below
struct ShortText {
  std::uint8_t length = 0;
  // Only the first `length` bytes are ever read, and every writer sets them:
  // left unset, since zeroing 255 bytes a field would cost more than the field.
  std::uint8_t bytes[255];
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

// The wide field's digit run may start on the length byte, just before the
// text, which it writes last; and every register path stores whole words
// from the text's start.
static_assert(offsetof(ShortText, bytes) == 1 && sizeof(ShortText) == 256,
              "the field writers store into ShortText as one block of 256 bytes");

}  // namespace max3
