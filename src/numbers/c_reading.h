// A reading as the C interface hands it on (max3/numbers.h): its value
// stored, its extended value, its error position and overflows in the
// caller's max3_reading, or the stored value alone in the caller's double;
// and its status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "max3/numbers.h"
#include "parse_real.h"
#include "soft_arithmetic.h"

namespace max3 {

// The status of a reading: an overflow of the reading first, then a text
// that is no number, then an overflow of the store.
inline int statusOf(std::uint32_t errorPosition, ArithmeticFlags readFlags,
                    ArithmeticFlags storeFlags) {
  if (readFlags != 0) return MAX3_OVERFLOW;
  if (errorPosition != 0) return MAX3_NOT_A_NUMBER;
  if (storeFlags != 0) return MAX3_OVERFLOW;
  return MAX3_OK;
}

// Any reading but the commonest: its store's flags too. Out of line, and
// from the bits, so that the commonest reading's path keeps no reading in
// memory for the store's own out-of-line part.
[[gnu::noinline]] inline int otherReadingOf(ExtendedBits bits, std::int64_t errorPosition,
                                            ArithmeticFlags readFlags, max3_reading& reading) {
  ArithmeticFlags storeFlags = 0;
  // A text that is no number holds at most 64 digits: its store never overflows.
  reading.value = Extended::fromBits(bits).toDouble(storeFlags);
  reading.flags =
      (readFlags != 0 ? MAX3_READING_OVERFLOW : 0u) | (storeFlags != 0 ? MAX3_STORE_OVERFLOW : 0u);
  return statusOf(static_cast<std::uint32_t>(errorPosition), readFlags, storeFlags);
}

[[gnu::always_inline]] inline int readingOf(const ParseResult& parsed, max3_reading& reading) {
  const ExtendedBits bits = parsed.value.bits();
  reading.extended = {bits.significand, bits.signExponent};
  reading.error_position = static_cast<std::size_t>(parsed.errorPosition);
  // The commonest reading at once: a value in the normal doubles' range,
  // which stores silently, and no overflow.
  if (double narrowed; parsed.flags == 0 && soft::narrowToNormalDouble(bits, narrowed)) [[likely]] {
    reading.value = narrowed;
    reading.flags = 0;
    return parsed.errorPosition == 0 ? MAX3_OK : MAX3_NOT_A_NUMBER;
  }
  return otherReadingOf(bits, parsed.errorPosition, parsed.flags, reading);
}

// A stored reading handed on: the double in the caller's, and the status.
[[gnu::always_inline]] inline int valueOf(const StoredReading& stored, double& value) {
  value = stored.value;
  if (stored.outcome == 0) [[likely]]  // no error, no flag
    return MAX3_OK;
  return statusOf(stored.errorPosition(), stored.readFlags(), stored.storeFlags());
}

}  // namespace max3
