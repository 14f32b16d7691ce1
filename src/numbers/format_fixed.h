// The text of a real number in a right-aligned fixed-point field: the
// writing stage, apart from any channel. Its stages: the decimal form
// (decimal_form.h), the digits (decimal_digits.h), and the layout of the
// fixed form (fixed_field.h) or the exponent form (exponent_field.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "decimal_form.h"
#include "extended.h"
#include "short_text.h"

namespace max3 {

inline constexpr std::int32_t maxFieldWidth = 255;

// A field's shape. The commonest, the dialogue's, 8 wide with 3 decimals,
// is taken on a path of its own, its shifts and masks constants.
struct FieldShape {
  std::int32_t width;
  std::int32_t decimals;
};
inline constexpr FieldShape commonField{8, 3};
inline constexpr std::int32_t maxDecimals = 216;

// The field's text: fixed form, or the exponent form for negative decimals
// and for magnitudes whose decimal exponent passes 35. Any width and any
// decimals are taken; the arithmetic stays in range, so nothing is raised.
ShortText formatFixed(Extended x, std::int32_t width, std::int32_t decimals);

// The field of a stored double: the text of formatFixed(Extended::fromDouble(x),
// width, decimals), the direct field taken straight from the double's bits.
ShortText formatFixed(double x, std::int32_t width, std::int32_t decimals);
// That field handed on where a C caller wants it (c_field.h): copied into
// `buffer`, its length given, or MAX3_NO_ROOM. The width and decimals are
// the C interface's, checked already.
long formatFixedTo(double x, std::int32_t width, std::int32_t decimals, char* buffer,
                   std::size_t capacity) noexcept;

}  // namespace max3
