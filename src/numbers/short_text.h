// A short byte text, as the field writer builds it and the channel appends it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace max3 {

// Up to 255 bytes with their length.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): the bytes, below
struct ShortText {
  std::uint8_t length = 0;
  // A byte of room before the text: the wide field's digit run may start
  // one byte before its first byte, and lands here, not on the length.
  std::uint8_t lead = 0;
  // Only the first `length` bytes are ever read, and every writer sets them:
  // left unset, since zeroing 255 bytes a field would cost more than the field.
  std::uint8_t bytes[255];
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

// The wide field's run starts at most one byte before the text, on `lead`;
// every register path stores whole words from the text's start.
static_assert(offsetof(ShortText, lead) + 1 == offsetof(ShortText, bytes) &&
                  offsetof(ShortText, length) < offsetof(ShortText, lead),
              "the wide field's run may start on the byte before the text, never on the length");

// The register paths build a field in words and store them whole. They
// need the target to keep a word's bytes in memory order from its low byte
// (little-endian), and, for a field past eight bytes, a frame of two words,
// a 128-bit integer; elsewhere they give way to the byte-by-byte layouts.
inline constexpr bool wordsInMemoryOrder = std::endian::native == std::endian::little;
#if defined(__SIZEOF_INT128__)
#define MAX3_FIELD_FRAME 1
__extension__ using FieldFrame = unsigned __int128;
#else
#define MAX3_FIELD_FRAME 0
#endif

}  // namespace max3
