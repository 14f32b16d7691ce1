// The numbers' C interface (max3/numbers.h): the arguments checked, then
// the reading and writing stages as max3 itself calls them. Whatever the
// caller's floating-point settings, they compute in integers, and on the
// x87 unit only under the numbers' own settings (settings_scope.h).
#include "c_field.h"
#include "c_reading.h"
#include "extended.h"
#include "format_fixed.h"
#include "max3/numbers.h"
#include "parse_real.h"

namespace max3 {
namespace {

// What the input's reading takes as the end of the text, and as the longest
// token; its blanks are the bytes up to largestTokenEnd but this one.
constexpr std::uint8_t endOfText = 26;
constexpr std::size_t longestToken = 64;

constexpr std::uint8_t noText[1] = {0};

const std::uint8_t* bytesOf(const char* text) {
  return text != nullptr ? reinterpret_cast<const std::uint8_t*>(text) : noText;
}

// A text longer than the reading's positions reach is no number: a length
// past them is passed as one past them, which the reading refuses unread.
std::uint32_t readableLength(std::size_t length) {
  return length > maxTextLength ? maxTextLength + 1 : static_cast<std::uint32_t>(length);
}

int readExact(const char* text, std::size_t length, max3_reading& reading) {
  return readingOf(parseReal(bytesOf(text), readableLength(length)), reading);
}

constexpr max3_reading noNumber{0.0, {0, 0}, 0, 0};

// The start of the next token of the text, as the input's reading collects
// it, and how far the token may reach; false at the text's end or its byte
// 26, where the cursor stays. The token's reading finds its end.
bool nextToken(const char*& cursor, const char* end, const std::uint8_t*& token,
               const std::uint8_t*& limit) {
  const char* at = cursor;
  for (;; ++at) {
    if (at == end) {
      cursor = at;
      return false;
    }
    const auto byte = static_cast<std::uint8_t>(*at);
    if (byte > largestTokenEnd) break;
    if (byte == endOfText) {
      cursor = at;
      return false;
    }
  }
  cursor = at;
  const auto left = static_cast<std::size_t>(end - at);
  token = bytesOf(at);
  limit = token + (left > longestToken ? longestToken : left);
  return true;
}

// The cursor at the text's end, or at a byte before it: a pointer that is
// not null and below the end, which is then not null either.
bool isCursor(const char* const* cursor, const char* end) {
  if (cursor == nullptr) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(*cursor);
  return at == reinterpret_cast<std::uintptr_t>(end) ||
         (at != 0 && at < reinterpret_cast<std::uintptr_t>(end));
}

// An encoding the x87 unit has no value for is written as a NaN; a
// pseudo-denormal, which the unit takes at exponent 1, as that value.
ExtendedBits canonical(ExtendedBits bits) {
  if (isNonCanonical(bits)) return {0xC000'0000'0000'0000u, 0x7FFF};
  if ((bits.signExponent & 0x7FFF) == 0 && (bits.significand >> 63) != 0) {
    return {bits.significand, static_cast<std::uint16_t>(bits.signExponent | 1)};
  }
  return bits;
}

long fieldShape(int width, int decimals, const char* buffer, std::size_t capacity) {
  if (buffer == nullptr && capacity != 0) return MAX3_BAD_ARGUMENT;
  if (static_cast<unsigned>(width) > MAX3_MAX_WIDTH) return MAX3_BAD_WIDTH;  // a negative one too
  if (decimals > MAX3_MAX_DECIMALS) return MAX3_BAD_DECIMALS;
  return 0;
}

}  // namespace
}  // namespace max3

using namespace max3;

extern "C" {

int max3_read_real(const char* text, std::size_t length, max3_reading* reading) noexcept {
  if (reading == nullptr || (text == nullptr && length != 0)) return MAX3_BAD_ARGUMENT;
  return readExact(text, length, *reading);
}

int max3_read_double(const char* text, std::size_t length, double* value) noexcept {
  if (value == nullptr || (text == nullptr && length != 0)) return MAX3_BAD_ARGUMENT;
  return readDoubleTo(bytesOf(text), readableLength(length), *value);
}

int max3_next_real(const char** cursor, const char* end, max3_reading* reading) noexcept {
  if (reading == nullptr || !isCursor(cursor, end)) return MAX3_BAD_ARGUMENT;
  const std::uint8_t* token = nullptr;
  const std::uint8_t* limit = nullptr;
  if (!nextToken(*cursor, end, token, limit)) {
    *reading = noNumber;
    return MAX3_END;
  }
  return readRealTokenTo(token, limit, *cursor, *reading);
}

int max3_next_double(const char** cursor, const char* end, double* value) noexcept {
  if (value == nullptr || !isCursor(cursor, end)) return MAX3_BAD_ARGUMENT;
  const std::uint8_t* token = nullptr;
  const std::uint8_t* limit = nullptr;
  if (!nextToken(*cursor, end, token, limit)) {
    *value = 0.0;
    return MAX3_END;
  }
  return readDoubleTokenTo(token, limit, *cursor, *value);
}

int max3_skip_line(const char** cursor, const char* end) noexcept {
  if (!isCursor(cursor, end)) return MAX3_BAD_ARGUMENT;
  const char* at = *cursor;
  while (at != end && static_cast<std::uint8_t>(*at) != endOfText) {
    if (*at++ == '\n') {
      *cursor = at;
      return MAX3_OK;
    }
  }
  *cursor = at;
  return MAX3_END;
}

long max3_format_fixed(double value, int width, int decimals, char* buffer,
                       std::size_t capacity) noexcept {
  if (const long refused = fieldShape(width, decimals, buffer, capacity); refused != 0)
    return refused;
  return formatFixedTo(value, width, decimals, buffer, capacity);
}

long max3_format_fixed_extended(max3_extended value, int width, int decimals, char* buffer,
                                std::size_t capacity) noexcept {
  if (const long refused = fieldShape(width, decimals, buffer, capacity); refused != 0)
    return refused;
  const ExtendedBits bits = canonical({value.significand, value.sign_exponent});
  const ShortText field = formatFixed(Extended::fromBits(bits), width, decimals);
  return copyField(field, buffer, capacity);
}

const char* max3_status_message(int status) noexcept {
  switch (status) {
    case MAX3_OK:
      return "OK";
    case MAX3_NOT_A_NUMBER:
      return "Invalid numeric input";
    case MAX3_OVERFLOW:
      return "Floating point overflow";
    case MAX3_END:
      return "End of text";
    case MAX3_BAD_ARGUMENT:
      return "A null pointer where one is needed";
    case MAX3_BAD_WIDTH:
      return "Width out of range";
    case MAX3_BAD_DECIMALS:
      return "Decimals out of range";
    case MAX3_NO_ROOM:
      return "No room for the field";
    default:
      return "Unknown status";
  }
}

const char* max3_numbers_version() noexcept {
  return MAX3_NUMBERS_VERSION;
}

}  // extern "C"
