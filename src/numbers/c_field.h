// A field as the C interface hands it on (max3/numbers.h): copied into
// the caller's buffer, a NUL after it where the capacity leaves room, and
// its length; or MAX3_NO_ROOM, nothing written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "max3/numbers.h"
#include "short_text.h"

namespace max3 {

// A field of 8 to 16 bytes, the commonest, is read back as the field
// writer stored it, in one word or two (a narrower read of a wider store
// would wait for the store to reach the cache), and written in two words
// that may overlap: no byte past the field is written. A field of 17 to 32
// bytes (an integer's long field, as 1e15's at 8:3) goes in four words, two
// from each end, that may overlap too: a copy of a length the compiler
// does not know takes a string instruction, slower to start than such a
// field is to copy.
[[gnu::always_inline]] inline long copyField(const ShortText& field, char* buffer,
                                             std::size_t capacity) {
  const std::size_t length = field.length;
  if (capacity < length) return MAX3_NO_ROOM;
  if (length == 8) {
    std::uint64_t word;
    std::memcpy(&word, field.bytes, 8);
    std::memcpy(buffer, &word, 8);
#if MAX3_FIELD_FRAME
  } else if (wordsInMemoryOrder && length > 8 && length <= 16) {
    FieldFrame frame;
    std::memcpy(&frame, field.bytes, 16);
    const auto first = static_cast<std::uint64_t>(frame);
    const auto last = static_cast<std::uint64_t>(frame >> (8 * (length - 8)));
    std::memcpy(buffer, &first, 8);
    std::memcpy(buffer + length - 8, &last, 8);
#endif
  } else if (length > 16 && length <= 32) {
    std::uint64_t words[4];
    std::memcpy(&words[0], field.bytes, 8);
    std::memcpy(&words[1], field.bytes + 8, 8);
    std::memcpy(&words[2], field.bytes + length - 16, 8);
    std::memcpy(&words[3], field.bytes + length - 8, 8);
    std::memcpy(buffer, &words[0], 8);
    std::memcpy(buffer + 8, &words[1], 8);
    std::memcpy(buffer + length - 16, &words[2], 8);
    std::memcpy(buffer + length - 8, &words[3], 8);
  } else {
    std::memcpy(buffer, field.bytes, length);
  }
  if (capacity > length) buffer[length] = '\0';
  return static_cast<long>(length);
}

}  // namespace max3
