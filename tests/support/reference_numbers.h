// The reading and writing of numbers step by step, as plainly as the rules
// state them, over any extended arithmetic: no integer shortcuts, no digit
// tables. The program's own stages are checked against it, bit for bit and
// byte for byte, with the other implementation of the arithmetic.
#pragma once

#include <cstdint>
#include <string>

#include "extended_bits.h"
#include "power_tables.h"

namespace max3::reference {

// Keeps the table indices bounded: 5119 gives m % 32 = 31, q % 16 = 15 and q / 16 = 9, the highest
// index into powers::large.
inline constexpr std::int64_t scaleLimit = 5120;

template <class E>
E scale(E x, std::int64_t n, ArithmeticFlags& flags) {
  if (n == 0) return x;
  // From the limit on, the result is infinity or zero whatever x was, and no flag is set.
  if (n >= scaleLimit) return E::infinity();
  if (n <= -scaleLimit) return E();
  const std::int64_t m = n < 0 ? -n : n;
  const auto step = [n, &flags](E value, ExtendedBits power) {
    return n < 0 ? divide(value, E::fromBits(power), flags)
                 : multiply(value, E::fromBits(power), flags);
  };
  // The size of n splits into m % 32 + 32 * (q % 16) + 512 * (q / 16): 1000 is 8 + 480 + 512. Each
  // part is a step of its own, so the order of the steps can affect the last bits.
  x = step(x, powers::small[m % 32]);
  const std::int64_t q = m / 32;
  if (q == 0) return x;
  if (q % 16 != 0) x = step(x, powers::middle[q % 16]);
  if (q / 16 == 0) return x;
  return step(x, powers::large[q / 16]);
}

template <class E>
struct Parsed {
  E value;
  std::int64_t errorPosition = 0;
  ArithmeticFlags flags = 0;
};

// Every digit is one step v * 10 + d, product and sum rounded apart.
template <class E>
Parsed<E> parse(const std::string& text) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ')
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  ArithmeticFlags flags = 0;
  // Gives the digits read so far, without sign, fraction or exponent applied, and the one-based
  // place where reading stopped: "-1.5x" gives 15 and position 5.
  const auto fail = [&](E v) { return Parsed<E>{v, static_cast<std::int64_t>(at) + 1, flags}; };
  if (at == text.size()) return fail(E());
  E v;
  std::int64_t fraction = 0;
  for (; at < text.size() && isDigit(text[at]); ++at)
    v = v.timesTenPlus(static_cast<unsigned>(text[at] - '0'), flags);
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && isDigit(text[at]); ++at, ++fraction)
      v = v.timesTenPlus(static_cast<unsigned>(text[at] - '0'), flags);
  }
  std::int64_t exponent = 0;
  bool negativeExponent = false;
  if (at < text.size()) {
    if (text[at] != 'E' && text[at] != 'e') return fail(v);
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
      negativeExponent = text[at++] == '-';
    if (at == text.size() || !isDigit(text[at])) return fail(v);
    for (; at < text.size(); ++at) {
      if (!isDigit(text[at])) return fail(v);
      // Far beyond the scaling limit the exponent's size no longer counts.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[at] - '0');
    }
  }
  // The fraction's digits are already in v, so their count comes off the exponent: 1.25E3 is 125
  // scaled by 3 - 2 = 1.
  E value = scale(v, (negativeExponent ? -exponent : exponent) - fraction, flags);
  return {negative ? value.negated() : value, 0, flags};
}

// Digits D[0] .. D[count] of m in [0, 16): m rounded to 17 decimals, then half
// up at D[count].
template <class E>
std::string digits(E m, std::int64_t count) {
  ArithmeticFlags flags = 0;
  // Below 16, m * 10^17 fits in 64 bits; a value of 10^18 or more means m was at least 10, which
  // makes D[0] a 1.
  std::uint64_t v =
      multiply(m, E::fromInteger(100'000'000'000'000'000u), flags).roundedToUnsigned();
  std::string d = "0";
  if (v >= 1'000'000'000'000'000'000u) {
    v -= 1'000'000'000'000'000'000u;
    d = "1";
  }
  std::string eighteen(18, '0');
  for (int i = 17; i >= 0; --i, v /= 10)
    eighteen[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  d += eighteen;
  // Only D[0] to D[18] exist, so from here on zeros fill the rest and nothing is rounded.
  if (count >= 18) return d + std::string(static_cast<std::size_t>(count - 18), '0');
  // A carry stops at D[0] at the latest, since that is 0 or 1: 9.996 with count 3 turns 0999|6
  // into 1000.
  if (d[static_cast<std::size_t>(count) + 1] >= '5') {
    std::size_t i = static_cast<std::size_t>(count);
    while (d[i] == '9')
      d[i--] = '0';
    ++d[i];
  }
  return d.substr(0, static_cast<std::size_t>(count) + 1);
}

template <class E>
struct Decimal {
  E mantissa;
  std::int64_t exponent = 0;
};

template <class E>
Decimal<E> normalize(E a) {
  Decimal<E> parts{a, 0};
  while (!parts.mantissa.isZero()) {
    const std::int64_t e = parts.mantissa.biasedExponent() - 16383;
    // 19728 / 65536 is just above log10(2), so k estimates the decimal exponent from the binary
    // one. The loop ends with a binary exponent of 0 to 3, a mantissa in [1, 16): 1000 has e = 9
    // and k = 2, and stays as 10 * 10^2.
    const std::int64_t product = e * 19728;
    // Rounded towards minus infinity.
    const std::int64_t k = product >= 0 ? product / 65536 : -((-product + 65535) / 65536);
    if (k == 0) break;
    parts.exponent += k;
    ArithmeticFlags flags = 0;
    parts.mantissa = scale(parts.mantissa, -k, flags);
  }
  return parts;
}

inline std::string blanks(std::int64_t count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

template <class E>
std::string exponentForm(bool negative, Decimal<E> parts, std::int64_t w) {
  // Sign, point, E, exponent sign and four exponent digits take 8 places; the rest are digits, at
  // least 2 even if the field then outgrows w.
  std::int64_t n = w - 8;
  if (n < 2) n = 2;
  if (n > 18) n = 18;
  const std::string d = digits(parts.mantissa, n);
  std::string shown;
  // The mantissa reached 10, by itself or by the carry: D[0] leads, the exponent grows by one and
  // the last digit is cut off.
  if (d[0] == '1') {
    ++parts.exponent;
    shown = d.substr(0, static_cast<std::size_t>(n));
  } else {
    shown = d.substr(1, static_cast<std::size_t>(n));
  }
  std::string exponent = std::to_string(parts.exponent < 0 ? -parts.exponent : parts.exponent);
  exponent = std::string(4 - exponent.size(), '0') + exponent;
  return blanks(w - n - 8) + (negative ? "-" : " ") + shown.substr(0, 1) + "." + shown.substr(1) +
         "E" + (parts.exponent < 0 ? "-" : "+") + exponent;
}

template <class E>
std::string format(E x, std::int64_t w, std::int64_t d) {
  if (w > 255) w = 255;
  const bool negative = x.signBit();
  if (x.isNan()) return blanks(w - 3) + "Nan";
  if (x.isInfinite()) return blanks(w - 4) + (negative ? "-Inf" : "+Inf");
  const E a = x.magnitude();
  if (d < 0) return exponentForm(negative, normalize(a), w);
  // With at most 37 digits before the point, a sign, the point and 216 decimals make 255
  // characters, the cap on w.
  if (d > 216) d = 216;
  Decimal<E> parts{a, 0};
  // Smaller values keep exponent 0 and their leading zeros, so rounding falls at decimal d: 0.05
  // with d = 1 gives 0.1.
  if (a >= E::fromInteger(10)) {
    parts = normalize(a);
    if (parts.exponent > 35) return exponentForm(negative, parts, w);
  }
  std::int64_t i = parts.exponent + 1;
  const std::string all = digits(parts.mantissa, i + d);
  std::size_t start = 1;
  // 1000 arrives as 10 * 10^2 with i = 3; its leading 1 makes that 4 digits before the point.
  if (all[0] == '1') {
    ++i;
    start = 0;
  }
  const std::int64_t length = i + (negative ? 1 : 0) + (d > 0 ? d + 1 : 0);
  std::string text = blanks(w - length) + (negative ? "-" : "");
  text += all.substr(start, static_cast<std::size_t>(i));
  if (d > 0)
    text += "." + all.substr(start + static_cast<std::size_t>(i), static_cast<std::size_t>(d));
  return text;
}

}  // namespace max3::reference
