/*
 * Lays an exponent field out one character at a time, for the widths and targets that the register
 * form turns away.
 */
#include "exponent_field.h"

#include "text_out.h"

namespace max3 {

void exponentForm(ShortText& text, bool negative, const ExponentFormDigits& d, std::int32_t width) {
  TextOut out(text);
  notePath(NumberPath::fieldLaidOut);
  // The shown digits, left-aligned in eighteen.
  char shown[generatedDigits];
  // Two shown digits 31 become 31 and sixteen zeros, which puts the leading digit in shown[0].
  writeEighteenDigits(d.digits * powersOfTenU64[generatedDigits - d.shown], shown);
  out.blanks(width - d.shown - exponentFormOverhead);
  out.put(negative ? '-' : ' ');
  out.put(shown[0]);
  out.put('.');
  out.put({shown + 1, static_cast<std::size_t>(d.shown - 1)});
  const ExponentTail tail = exponentTail(d.exponent);
  out.put({tail.bytes, sizeof tail.bytes});
}

}  // namespace max3
