#include "format_fixed.h"

#include <string_view>

#include "c_field.h"
#include "exponent_field.h"
#include "fixed_field.h"
#include "path_probe.h"
#include "text_out.h"

namespace max3 {
namespace {

// Every field from the decimal form, out of line, so that the direct
// path and an integer's field save and restore no more than they use: the
// decimal form once, then the layout of its form.
[[gnu::noinline]] void formatOtherField(ShortText& text, Extended x, std::int32_t width,
                                        std::int32_t decimals) {
  // A width of 0 or less pads as little as 0 does; clamped first, so that no
  // width can overflow the arithmetic on it.
  if (width > maxFieldWidth) width = maxFieldWidth;
  if (width < 0) width = 0;
  // One look at the encoding gives the sign and the class.
  const ExtendedBits bits = x.bits();
  const bool negative = (bits.signExponent & 0x8000) != 0;
  if ((bits.signExponent & 0x7FFF) == 0x7FFF) {
    notePath(NumberPath::fieldLaidOut);
    const bool nan = (bits.significand << 1) != 0;
    const std::string_view name = nan ? "Nan" : negative ? "-Inf" : "+Inf";
    TextOut out(text);
    out.blanks(width - static_cast<std::int32_t>(name.size()));
    out.put(name);
    return;
  }
  // Negative decimals ask for the exponent form, whose mantissa is always
  // normalized; the fixed form normalizes from 10 on.
  const bool normalized = decimals < 0;
  const DecimalForm form = decimalFormOf(x, normalized);
  if (normalized || form.exponent > largestFixedExponent) {
    writeExponentField(text, form, negative, width);
    return;
  }
  writeFixedField(text, form, negative, width, decimals > maxDecimals ? maxDecimals : decimals);
}

// A double that is no zero and no normal one, widened: out of line, where
// the x87 build's widening may take the unit.
[[gnu::noinline]] void formatOtherDouble(ShortText& text, double x, std::int32_t width,
                                         std::int32_t decimals) {
  formatOtherField(text, Extended::fromDouble(x), width, decimals);
}

// The direct field of a zero or a normal value, the common field's shifts
// and masks constants. The common field is the likely one, its width and
// decimals tested in one branch (two would be a jump past the other
// fields' path), so that its path falls through from the entry: placed
// anywhere, it then takes about as long.
[[gnu::always_inline]] inline bool directFieldOf(ShortText& text, Unpacked a, bool negative,
                                                 std::int32_t width, std::int32_t decimals) {
  if ((width == commonField.width) & (decimals == commonField.decimals)) [[likely]]
    return directField(text, a, negative, commonField.width, commonField.decimals);
  return directField(text, a, negative, width, decimals);
}

// An integer's long field, where the direct field leaves it: inline, as
// the direct field is (out of line, the mix's fields took longer, not only
// the integers'), and passed by with one look at the exponent for the
// values that cannot be such an integer.
inline bool integerField(ShortText& text, Unpacked a, bool negative, std::int32_t width,
                         std::int32_t decimals) {
  return a.exponent >= 4 && a.exponent <= 56 &&
         integerFieldInText(text, a, negative, width, decimals);
}

// A double's field, the direct one inline.
[[gnu::always_inline]] inline void fieldOfDouble(ShortText& text, double x, std::int32_t width,
                                                 std::int32_t decimals) {
  Unpacked a;
  bool negative;
  if (!soft::unpackNormalDouble(x, a, negative)) {
    formatOtherDouble(text, x, width, decimals);
  } else if (!directFieldOf(text, a, negative, width, decimals) &&
             !integerField(text, a, negative, width, decimals)) {
    formatOtherField(text, Extended::fromBits(soft::packNormal(a, negative)), width, decimals);
  }
}

}  // namespace

ShortText formatFixed(Extended x, std::int32_t width, std::int32_t decimals) {
  ShortText text;
  const ExtendedBits bits = x.bits();
  Unpacked a;
  if (!soft::unpackNormal(bits, a)) {
    formatOtherField(text, x, width, decimals);
    return text;
  }
  const bool negative = (bits.signExponent & 0x8000) != 0;
  if (!directFieldOf(text, a, negative, width, decimals) &&
      !integerField(text, a, negative, width, decimals))
    formatOtherField(text, x, width, decimals);
  return text;
}

ShortText formatFixed(double x, std::int32_t width, std::int32_t decimals) {
  ShortText text;
  fieldOfDouble(text, x, width, decimals);
  return text;
}

long formatFixedTo(double x, std::int32_t width, std::int32_t decimals, char* buffer,
                   std::size_t capacity) noexcept {
  ShortText text;
  fieldOfDouble(text, x, width, decimals);
  return copyField(text, buffer, capacity);
}

}  // namespace max3
