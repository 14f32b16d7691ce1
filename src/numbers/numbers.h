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
#pragma once

#include "numbers/extended.h"
#include "numbers/format_fixed.h"
#include "numbers/parse_real.h"
#include "numbers/unit_settings.h"
