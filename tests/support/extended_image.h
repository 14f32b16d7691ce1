// An extended value's encoding as the tests show and compare it: the sign
// and exponent, a colon, the significand, in hexadecimal (SSSS:SSSS...).
#pragma once

#include <cstdio>
#include <string>

#include "extended_bits.h"

namespace max3::testing {

inline std::string imageOf(ExtendedBits bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%04X:%016llX", bits.signExponent,
                static_cast<unsigned long long>(bits.significand));
  return text;
}

}  // namespace max3::testing
