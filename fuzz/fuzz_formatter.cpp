// The formatter over arbitrary 80-bit values with widths and decimals from
// -300 to 300: the text's length and bytes, and the text read back to the
// value within the rounding that the field allows.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "channel/fixed_writer.h"
#include "channel/real_reader.h"
#include "failure/failure.h"
#include "fuzz_support.h"

using namespace max3;

namespace {

long double native(Extended value) {
  const ExtendedBits bits = value.bits();
  long double result = 0;
  std::memcpy(&result, &bits.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&result) + 8, &bits.signExponent, 2);
  return result;
}

std::int32_t inRange(std::uint16_t raw) {
  return static_cast<std::int32_t>(raw % 601) - 300;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 14) return 0;
  ExtendedBits bits{};
  std::memcpy(&bits.significand, data, 8);
  std::memcpy(&bits.signExponent, data + 8, 2);
  // Only the canonical encodings occur: the integer bit is set exactly when
  // the exponent field is not zero.
  const bool normal = (bits.signExponent & 0x7FFF) != 0;
  bits.significand = normal ? bits.significand | (1ull << 63) : bits.significand & ~(1ull << 63);
  std::uint16_t rawWidth, rawDecimals;
  std::memcpy(&rawWidth, data + 10, 2);
  std::memcpy(&rawDecimals, data + 12, 2);
  const std::int32_t width = inRange(rawWidth);
  const std::int32_t decimals = inRange(rawDecimals);
  const Extended value = Extended::fromBits(bits);

  const ShortText text = formatFixed(value, width, decimals);
  const std::string shown(text.view());
  fuzzing::check(shown.find_first_not_of(" 0123456789-+.ENanIf") == std::string::npos,
                 "a byte outside the field's alphabet", shown);
  if (width > static_cast<std::int32_t>(shown.size())) {
    fuzzing::check(width > maxFieldWidth && shown.size() == 255, "a field shorter than its width",
                   shown);
  }
  if (value.isNan() || value.isInfinite()) {
    fuzzing::check(shown.ends_with(value.isNan()     ? "Nan"
                                   : value.signBit() ? "-Inf"
                                                     : "+Inf"),
                   "the text of a NaN or an infinity", shown);
    return 0;
  }
  const std::size_t start = shown.find_first_not_of(' ');
  fuzzing::check(start != std::string::npos, "a finite value written as blanks only", shown);
  fuzzing::check(value.signBit() == (shown[start] == '-'), "the sign", shown);

  const bool exponentForm = shown.find('E') != std::string::npos;
  ParseResult back;
  try {
    back = parseReal(reinterpret_cast<const std::uint8_t*>(shown.data()),
                     static_cast<std::uint32_t>(shown.size()));
  } catch (EOverflow* failure) {
    releaseFailure(failure);
    // Rounding up the largest values may show one beyond the extended range.
    fuzzing::check(shown.ends_with("E+4932"), "a text too large to read back", shown);
    return 0;
  }
  fuzzing::check(back.errorPosition == 0, "a text that does not read back", shown);
  const long double original = std::fabs(native(value));
  const long double read = std::fabs(native(back.value));
  const std::int32_t places = decimals > maxDecimals ? maxDecimals : decimals;
  // Half a unit of the last place shown, the first rounding to 17 decimal
  // places of the mantissa (absolute below 10, where nothing is scaled), and
  // a relative error for the 18 digits generated and the scaling before.
  long double allowed = original * 1e-15L + 0.5e-17L;
  if (exponentForm) {
    const std::size_t point = shown.find('.');
    const std::size_t digitsShown = shown.find('E') - point;
    allowed += original * std::pow(10.0L, -static_cast<long double>(digitsShown - 1)) * 10;
  } else {
    allowed += 0.5L * std::pow(10.0L, -static_cast<long double>(places)) * (1 + 1e-15L);
  }
  fuzzing::check(std::fabs(read - original) <= allowed, "a text that reads back too far away",
                 shown);
  return 0;
}
