// The formatter over arbitrary 80-bit values, widths and decimals over the
// whole 32-bit range: the field is exactly the text that the step-by-step
// reference gives in the software arithmetic.
#include <cstdint>
#include <cstring>
#include <string>

#include "extended_soft.h"
#include "format_fixed.h"
#include "fuzz_support.h"
#include "support/reference_numbers.h"

using namespace max3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 18) return 0;
  ExtendedBits bits{};
  std::memcpy(&bits.significand, data, 8);
  std::memcpy(&bits.signExponent, data + 8, 2);
  // Only the canonical encodings occur: the integer bit is set exactly when
  // the exponent field is not zero.
  const bool normal = (bits.signExponent & 0x7FFF) != 0;
  bits.significand = normal ? bits.significand | (1ull << 63) : bits.significand & ~(1ull << 63);
  std::int32_t width, decimals;
  std::memcpy(&width, data + 10, 4);
  std::memcpy(&decimals, data + 14, 4);
  // Most inputs get the small widths and decimals that shape the field.
  if ((data[10] & 0x80) == 0) width = static_cast<std::int32_t>(data[11] % 40) - 5;
  if ((data[14] & 0x80) == 0) decimals = static_cast<std::int32_t>(data[15] % 40) - 5;

  const std::string shown(formatFixed(Extended::fromBits(bits), width, decimals).view());
  const std::string expected = reference::format(SoftExtended::fromBits(bits), width, decimals);
  fuzzing::check(shown == expected, "a field other than the reference's", shown + " | " + expected);
  return 0;
}
