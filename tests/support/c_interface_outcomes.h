// What the numbers' C interface gives, in words a test compares: a reading
// through max3_read_real and max3_read_double at once, and a field through
// max3_format_fixed or max3_format_fixed_extended.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "extended_bits.h"
#include "max3/numbers.h"
#include "support/extended_image.h"

namespace max3::testing {

inline std::string readingInWords(int status, const max3_reading& reading) {
  return "status " + std::to_string(status) + " stored " +
         std::to_string(std::bit_cast<std::uint64_t>(reading.value)) + " extended " +
         imageOf({reading.extended.significand, reading.extended.sign_exponent}) + " at " +
         std::to_string(reading.error_position) + " flags " + std::to_string(reading.flags);
}

// A reading through both readers of the interface: max3_read_double must
// give max3_read_real's status and double.
inline std::string readingThroughTheInterface(const std::string& token) {
  max3_reading reading{};
  const int status = max3_read_real(token.data(), token.size(), &reading);
  double stored = -1;
  const int storedStatus = max3_read_double(token.data(), token.size(), &stored);
  std::string words = readingInWords(status, reading);
  if (storedStatus != status ||
      std::bit_cast<std::uint64_t>(stored) != std::bit_cast<std::uint64_t>(reading.value)) {
    words += " but max3_read_double gives status " + std::to_string(storedStatus) + " stored " +
             std::to_string(std::bit_cast<std::uint64_t>(stored));
  }
  return words;
}

// What the interface must give for a value the steps read, with their
// error position and flags: max3's outcome for the token.
template <class E>
std::string expectedReading(E value, std::int64_t errorPosition, ArithmeticFlags flags) {
  ArithmeticFlags storeFlags = 0;
  const double stored = value.toDouble(storeFlags);
  int status = MAX3_OK;
  if (flags != 0) {
    status = MAX3_OVERFLOW;
  } else if (errorPosition != 0) {
    status = MAX3_NOT_A_NUMBER;
  } else if (storeFlags != 0) {
    status = MAX3_OVERFLOW;
  }
  const ExtendedBits bits = value.bits();
  const max3_reading reading{
      stored,
      {bits.significand, bits.signExponent},
      static_cast<std::size_t>(errorPosition),
      (flags != 0 ? MAX3_READING_OVERFLOW : 0u) | (storeFlags != 0 ? MAX3_STORE_OVERFLOW : 0u)};
  return readingInWords(status, reading);
}

inline std::string fieldOrCode(long length, const char* field) {
  return length < 0 ? "code " + std::to_string(length)
                    : std::string(field, static_cast<std::size_t>(length));
}

inline std::string fieldThroughTheInterface(ExtendedBits bits, int width, int decimals) {
  char field[MAX3_FIELD_CAPACITY];
  return fieldOrCode(max3_format_fixed_extended({bits.significand, bits.signExponent}, width,
                                                decimals, field, sizeof field),
                     field);
}

inline std::string fieldThroughTheInterface(double value, int width, int decimals) {
  char field[MAX3_FIELD_CAPACITY];
  return fieldOrCode(max3_format_fixed(value, width, decimals, field, sizeof field), field);
}

}  // namespace max3::testing
