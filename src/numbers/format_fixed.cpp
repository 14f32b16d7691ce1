#include "numbers/format_fixed.h"

#include <string_view>

#include "numbers/exponent_field.h"
#include "numbers/fixed_field.h"
#include "numbers/path_probe.h"
#include "numbers/text_out.h"

namespace max3 {
namespace {

// Every field but the direct one, out of line, so that the direct path
// saves and restores no more than it uses: the decimal form once, then the
// layout of its form.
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

}  // namespace

ShortText formatFixed(Extended x, std::int32_t width, std::int32_t decimals) {
  ShortText text;
  const bool direct = width == commonField.width && decimals == commonField.decimals
                          ? directField(text, x.bits(), commonField.width, commonField.decimals)
                          : directField(text, x.bits(), width, decimals);
  if (!direct) formatOtherField(text, x, width, decimals);
  return text;
}

}  // namespace max3
