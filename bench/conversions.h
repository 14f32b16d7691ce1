// One number read, stored as a double and written in the 8:3 field, by
// max3 and by the fastest standard conversions; the benchmarks time them,
// the instruction counts run them under callgrind.
#pragma once

#include <charconv>
#include <cstring>
#include <vector>

#include "format_fixed.h"
#include "max3/numbers.h"
#include "parse_real.h"

namespace max3::bench {

// Keeps a result alive where nothing reads it, so that no conversion is
// left out of a loop that only times or counts them.
template <class Result>
void keep(const Result& result) {
  __asm__ volatile("" : : "r"(&result) : "memory");
}

// Read and stored as a double, as the dialogue reads and stores it; no
// token of the mix overflows.
inline double max3ReadStore(const char* token) {
  return parseRealToStore(reinterpret_cast<const std::uint8_t*>(token),
                          static_cast<std::uint32_t>(std::strlen(token)))
      .value;
}

// A stored double written in the 8:3 field.
inline ShortText max3Write(double value) {
  return formatFixed(value, 8, 3);
}

inline ShortText max3ReadStoreWrite(const char* token) {
  return max3Write(max3ReadStore(token));
}

// The same through the library's C interface, as another program calls it:
// the shared library's max3_read_double and max3_format_fixed.
struct InterfaceField {
  char text[MAX3_FIELD_CAPACITY];
  long length;
};
inline InterfaceField max3InterfaceReadStoreWrite(const char* token) {
  double value = 0;
  max3_read_double(token, std::strlen(token), &value);
  InterfaceField field;
  field.length = max3_format_fixed(value, 8, 3, field.text, sizeof field.text);
  return field;
}

// std::from_chars to a double, std::to_chars in fixed form with 3 decimals,
// right-aligned in 8 characters.
struct StandardField {
  char text[408];
};
inline double fromChars(const char* token) {
  const char* end = token + std::strlen(token);
  double value = 0;
  std::from_chars(token, end, value);
  return value;
}
inline StandardField toChars(double value) {
  char digits[400];
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
  const auto length = static_cast<std::size_t>(written.ptr - digits);
  StandardField field;
  const std::size_t blanks = length < 8 ? 8 - length : 0;
  std::memset(field.text, ' ', blanks);
  std::memcpy(field.text + blanks, digits, length);
  return field;
}
inline StandardField fromCharsToChars(const char* token) {
  return toChars(fromChars(token));
}

// The doubles of tokens in their order, as the writing alone takes them.
template <class Tokens>
std::vector<double> storedOf(const Tokens& inOrder) {
  std::vector<double> values;
  for (const char* token : inOrder)
    values.push_back(fromChars(token));
  return values;
}

}  // namespace max3::bench
