#include "fixed_field.h"

#include "text_out.h"

namespace max3 {

void fixedForm(ShortText& text, bool negative, const FixedDigits& d, std::int32_t width,
               std::int32_t decimals) {
  TextOut out(text);
  notePath(NumberPath::fieldLaidOut);
  DigitString digits;  // NOLINT(cppcoreguidelines-pro-type-member-init): a scratch
  writeDigitsUpTo(d.rounded, d.count, digits);
  // The field shows the digits that end at D[count]: the integer digits,
  // with the carry slot's when it is 1, then the decimals.
  const std::int32_t end = d.count + 1;
  const std::int32_t length =
      d.integerDigits + (negative ? 1 : 0) + (decimals > 0 ? decimals + 1 : 0);
  out.blanks(width - length);
  if (negative) out.put('-');
  out.digits(digits, end - decimals - d.integerDigits, d.integerDigits);
  if (decimals > 0) {
    out.put('.');
    out.digits(digits, end - decimals, decimals);
  }
}

}  // namespace max3
