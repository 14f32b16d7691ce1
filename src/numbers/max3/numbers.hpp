// max3's numbers for C++: the C interface of max3/numbers.h with a text
// view in and a value out, no pointer to pass and no exception.
#pragma once

#include <cstddef>
#include <string_view>

#include "max3/numbers.h"

namespace max3::numbers {

// A reading: max3_read_real's status, and what it fills.
struct Reading {
  int status = MAX3_OK;  // MAX3_OK, MAX3_NOT_A_NUMBER, MAX3_OVERFLOW or MAX3_END
  max3_reading reading{};

  bool ok() const noexcept { return status == MAX3_OK; }
  double value() const noexcept { return reading.value; }
};

inline Reading read_real(std::string_view text) noexcept {
  Reading result;
  result.status = max3_read_real(text.data(), text.size(), &result.reading);
  return result;
}

// The next number of a text of many, as max3 reads its input; the text's
// front moves past what was read.
inline Reading next_real(std::string_view& text) noexcept {
  Reading result;
  const char* cursor = text.data();
  const char* const end = text.data() + text.size();
  result.status = max3_next_real(&cursor, end, &result.reading);
  text.remove_prefix(static_cast<std::size_t>(cursor - text.data()));
  return result;
}

// A field, or the negative code of a width or decimals out of range.
struct Field {
  long length = 0;  // or MAX3_BAD_WIDTH, MAX3_BAD_DECIMALS
  char bytes[MAX3_FIELD_CAPACITY] = {};

  bool ok() const noexcept { return length >= 0; }
  std::string_view view() const noexcept {
    return ok() ? std::string_view(bytes, static_cast<std::size_t>(length)) : std::string_view();
  }
};

inline Field format_fixed(double value, int width, int decimals) noexcept {
  Field field;
  field.length = max3_format_fixed(value, width, decimals, field.bytes, sizeof field.bytes);
  return field;
}

inline Field format_fixed(max3_extended value, int width, int decimals) noexcept {
  Field field;
  field.length =
      max3_format_fixed_extended(value, width, decimals, field.bytes, sizeof field.bytes);
  return field;
}

inline std::string_view status_message(int status) noexcept {
  return max3_status_message(status);
}

inline std::string_view version() noexcept {
  return max3_numbers_version();
}

}  // namespace max3::numbers
