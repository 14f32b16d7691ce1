// The numbers' C interface over arbitrary input, as another program calls
// it: the text as one number gives the step-by-step reference's reading; as
// a text of many, the reference's reading of each token that the input's
// rules (written plainly here) cut from it; a length past the reading's
// positions is refused unread; every width and decimals, in a buffer of
// exactly the capacity asked for, give the reference's field or their code
// and write nothing past the capacity. The first 12 bytes choose the field's
// shape and capacity, the value's bits and the length's form.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "extended_soft.h"
#include "fuzz_support.h"
#include "max3/numbers.h"
#include "support/c_interface_outcomes.h"
#include "support/reference_numbers.h"

using namespace max3;

namespace {

std::string readingOf(const std::string& text) {
  const auto steps = reference::parse<SoftExtended>(text);
  return testing::expectedReading(steps.value, steps.errorPosition, steps.flags);
}

// The text in a block of exactly its length, so that a byte read past it
// is reported.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size()]);
  std::memcpy(copy.get(), text.data(), text.size());
  return copy;
}

void checkOneNumber(const std::string& text) {
  const auto copy = exactCopy(text);
  max3_reading reading{};
  const int status = max3_read_real(copy.get(), text.size(), &reading);
  fuzzing::check(testing::readingInWords(status, reading) == readingOf(text),
                 "a reading other than the reference's", text);
  double value = 0;
  fuzzing::check(
      max3_read_double(copy.get(), text.size(), &value) == status &&
          std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(reading.value),
      "max3_read_double other than max3_read_real", text);
}

// The input's rules: bytes 0 to 32 separate, 64 bytes make a token, a byte
// 26 ends the text.
void checkManyNumbers(const std::string& text) {
  const auto copy = exactCopy(text);
  const char* cursor = copy.get();
  const char* stored = copy.get();
  const char* const end = copy.get() + text.size();
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && static_cast<std::uint8_t>(text[at]) <= 32 && text[at] != 26)
      ++at;
    max3_reading reading{};
    const int status = max3_next_real(&cursor, end, &reading);
    double value = -1;
    fuzzing::check(
        max3_next_double(&stored, end, &value) == status && stored == cursor &&
            std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(reading.value),
        "max3_next_double other than max3_next_real", text);
    if (at == text.size() || text[at] == 26) {
      fuzzing::check(status == MAX3_END && cursor == copy.get() + at && reading.value == 0,
                     "an end other than the text's", text);
      return;
    }
    const std::size_t start = at;
    while (at < text.size() && at - start < 64 && static_cast<std::uint8_t>(text[at]) > 32)
      ++at;
    fuzzing::check(cursor == copy.get() + at, "a token cut elsewhere", text);
    fuzzing::check(
        testing::readingInWords(status, reading) == readingOf(text.substr(start, at - start)),
        "a token read otherwise than the reference", text);
  }
}

void checkField(const ExtendedBits& bits, int width, int decimals, std::size_t capacity) {
  const bool inRange = width >= 0 && width <= MAX3_MAX_WIDTH && decimals <= MAX3_MAX_DECIMALS;
  // The interface writes an encoding without a value as a NaN, and a
  // pseudo-denormal as the value the x87 unit takes it for.
  ExtendedBits value = bits;
  if (isNonCanonical(bits)) value = {0xC000000000000000u, 0x7FFF};
  if ((bits.signExponent & 0x7FFF) == 0 && (bits.significand >> 63) != 0) value.signExponent |= 1;
  const std::string expected =
      inRange ? reference::format(SoftExtended::fromBits(value), width, decimals) : std::string();
  const std::unique_ptr<char[]> buffer(new char[capacity > 0 ? capacity : 1]);
  const long length =
      max3_format_fixed_extended({bits.significand, bits.signExponent}, width, decimals,
                                 capacity > 0 ? buffer.get() : nullptr, capacity);
  if (!inRange) {
    fuzzing::check(
        length == (width < 0 || width > MAX3_MAX_WIDTH ? MAX3_BAD_WIDTH : MAX3_BAD_DECIMALS),
        "a shape out of range not refused", std::to_string(width));
    return;
  }
  if (capacity < expected.size()) {
    fuzzing::check(length == MAX3_NO_ROOM, "a field written where it does not fit", expected);
    return;
  }
  fuzzing::check(length == static_cast<long>(expected.size()) &&
                     std::string(buffer.get(), expected.size()) == expected,
                 "a field other than the reference's", expected);
  fuzzing::check(capacity == expected.size() || buffer[expected.size()] == '\0',
                 "no NUL after a field with room for it", expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  ExtendedBits bits{};
  std::memcpy(&bits.significand, data, 8);
  std::memcpy(&bits.signExponent, data + 8, 2);
  // Most inputs get the widths and decimals that shape a field, some any at all.
  const int width =
      (data[10] & 0x80) == 0 ? data[10] % 40 - 3 : static_cast<std::int8_t>(data[10]) * 3;
  const int decimals = (data[11] & 0x80) == 0 ? data[11] % 30 - 3 : (data[11] & 0x7F) * 2;
  const std::string text(reinterpret_cast<const char*>(data + 12), size - 12);

  checkOneNumber(text);
  checkManyNumbers(text);
  checkField(bits, width, decimals, data[9] % 2 == 0 ? MAX3_FIELD_CAPACITY : text.size() % 300);
  // The field of the text's own reading, as a double.
  max3_reading reading{};
  max3_read_real(text.data(), text.size(), &reading);
  char field[MAX3_FIELD_CAPACITY];
  const long length = max3_format_fixed(reading.value, 8, 3, field, sizeof field);
  fuzzing::check(length >= 8, "no field of at least 8 bytes for a double");

  // A length past the reading's positions is refused, and no byte is read.
  if (text.size() < 4 && data[0] == 0x5A) {
    const auto copy = exactCopy(text);
    const std::size_t huge = (std::size_t{1} << 31) + text.size();
    fuzzing::check(max3_read_real(copy.get(), huge, &reading) == MAX3_NOT_A_NUMBER &&
                       reading.error_position == std::size_t{1} << 31,
                   "a text past the positions not refused");
  }
  return 0;
}
