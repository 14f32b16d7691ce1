// The numbers: a token's text read into the extended value, and a value
// written in a right-aligned fixed-point field, by one exact arithmetic,
// apart from any channel or system. These are the room's doors; the other
// headers are its stages: the token's syntax (token_scan.h), its value
// (parse_real.h), the decimal form, its digits and the two layouts of a
// field (format_fixed.h and the headers it names), over the arithmetic's
// two builds (extended.h) and the kernels they share (soft_arithmetic.h).
//
// Names say their stage: the scanner's routines begin scan..., the reading
// paths read..., the roundings round...; the writing stages' routines are
// named for what they make (...Form, ...Digits, ...Field).
//
// Words the comments of this room use:
// - the steps: the reference way, the fixed sequence of extended operations
//   that defines every result, each rounded to a 64-bit significand (a
//   digit's product and sum, the scaling's products and quotients, the
//   store to a double). Every faster path gives the steps' bits.
// - the unit: the x87 floating-point unit, which computes the steps in
//   80 bits where the build uses it (extended_x87.h); the double unit is the
//   processor's own arithmetic on doubles (double_unit.h).
// - in integers: computed on the significand and exponent as integers
//   (64- and 128-bit products, shifts), with the roundings the steps would
//   make, instead of by either unit.
// - mended: a result of the double unit moved by one unit in the last place
//   to the steps' double, where the steps round twice (to 64 bits, then to
//   53) and the unit once: double rounding, which double_unit.h treats.
#pragma once

#include "extended.h"
#include "format_fixed.h"
#include "parse_real.h"
#include "unit_settings.h"
