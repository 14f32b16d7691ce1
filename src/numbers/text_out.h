// The byte writer the field layouts build their text with: a cursor into a
// ShortText, its length set once, when the writer goes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decimal_digits.h"
#include "short_text.h"

namespace max3 {

class TextOut {
 public:
  explicit TextOut(ShortText& text) : text_(text), cursor_(text.bytes) {}
  ~TextOut() { text_.length = static_cast<std::uint8_t>(cursor_ - text_.bytes); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void put(char c) {
    assert(room() >= 1);
    *cursor_++ = static_cast<std::uint8_t>(c);
  }
  // Byte by byte: the pieces are a few bytes long, shorter than a call.
  // The cursor is kept in a register meanwhile: a byte stored through it
  // could otherwise be the cursor itself, to be read back each time.
  void put(std::string_view part) {
    assert(part.size() <= static_cast<std::size_t>(room()));
    std::uint8_t* at = cursor_;
    for (char c : part)
      *at++ = static_cast<std::uint8_t>(c);
    cursor_ = at;
  }
  // A short run is one fixed-size store, the cursor advanced by the run:
  // the field's pieces are a few bytes, and a store of a constant size is
  // cheaper than a loop or a call. Near the end of the text, byte by byte.
  void blanks(std::int32_t count) {
    if (count <= 0) return;
    assert(count <= room());
    if (count <= burst && room() >= burst) {
      std::memset(cursor_, ' ', burst);
      cursor_ += count;
      return;
    }
    for (; count > 0; --count)
      *cursor_++ = ' ';
  }
  // Digits in runs of a burst, while the text and the digits hold one.
  void digits(const DigitString& from, std::int32_t start, std::int32_t count) {
    assert(start >= 0 && count <= room());
    assert(static_cast<std::size_t>(start) + static_cast<std::size_t>(count < 0 ? 0 : count) <=
           sizeof from.digit);
    auto first = static_cast<std::size_t>(start);
    while (count > 0 && room() >= burst && first + burst <= sizeof from.digit) {
      std::memcpy(cursor_, from.digit + first, burst);
      const std::int32_t run = count < burst ? count : burst;
      cursor_ += run;
      first += static_cast<std::size_t>(run);
      count -= run;
    }
    if (count > 0) put({from.digit + first, static_cast<std::size_t>(count)});
  }

 private:
  static constexpr std::int32_t burst = 16;
  std::int32_t room() const {
    return static_cast<std::int32_t>(text_.bytes + sizeof text_.bytes - cursor_);
  }
  ShortText& text_;
  std::uint8_t* cursor_;
};

}  // namespace max3
