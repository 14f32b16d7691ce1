// The extended arithmetic on integers, as kernels: finite values unpacked,
// their products, quotients and sums as exact (or sticky) 128-bit words, and
// the one rounding of such words to a 64-bit word, to nearest, ties to even,
// from which every rounding to the extended format, to a double and to an
// integer is made. SoftExtended is these kernels behind the special cases
// (NaNs, infinities, zeros, refused encodings); reading and writing call
// them directly where every operand and result is a normal number.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "extended_bits.h"
#include "wide_integer.h"

namespace max3::soft {

inline constexpr std::uint64_t topBit = std::uint64_t{1} << 63;
// The normal extended values run from 2^-16382 to below 2^16384.
inline constexpr std::int32_t minNormalExponent = 1 - extendedExponentBias;
inline constexpr std::int32_t maxNormalExponent = 0x7FFE - extendedExponentBias;

// A finite magnitude, significand * 2^(exponent - 63), the significand's top
// bit set; zero has a significand of 0. The exponent is unbounded: a value
// beyond the format's range stays exact here until it is packed.
struct Unpacked {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
};

// A result before its rounding: words * 2^(exponent - 127), the words from
// 2^126 to below 2^128. The low word holds what lies below the 64 bits that
// are kept, exactly or as a sticky summary (a low bit standing for anything
// non-zero further down), enough for rounding to nearest.
struct Wide {
  Words words;
  std::int32_t exponent;
};

// --- Unpacking and packing ---

// A zero or a normal encoding, unpacked; false for any other (denormals,
// infinities, NaNs, the encodings the x87 unit refuses).
inline bool unpackNormal(ExtendedBits bits, Unpacked& value) {
  const int field = bits.signExponent & 0x7FFF;
  if (field != 0 && field != 0x7FFF && (bits.significand >> 63) != 0) {
    value = {bits.significand, field - extendedExponentBias};
    return true;
  }
  value = {};
  return field == 0 && bits.significand == 0;
}

// Any finite encoding the unit takes, denormals and pseudo-denormals
// included: those have the scale of the smallest normal exponent, and come
// out normalized, their exponent below the normal range.
inline Unpacked unpackFinite(ExtendedBits bits) {
  if (bits.significand == 0) return {};
  const int field = bits.signExponent & 0x7FFF;
  const std::int32_t exponent = (field == 0 ? 1 : field) - extendedExponentBias;
  const int shift = std::countl_zero(bits.significand);
  return {bits.significand << shift, exponent - shift};
}

inline Unpacked unpackInteger(std::uint64_t value) {
  if (value == 0) return {};
  const int shift = std::countl_zero(value);
  return {value << shift, 63 - shift};
}

// A zero or a value of the normal range.
inline ExtendedBits packNormal(Unpacked value, bool negative) {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (value.significand == 0) return {0, sign};
  return {value.significand,
          static_cast<std::uint16_t>(sign | (value.exponent + extendedExponentBias))};
}

// --- The one rounding ---

// w shifted right by `shift` bits, with whatever non-zero bits fall out of
// the low word kept as its lowest bit.
inline Words shiftRightSticky(Words w, std::uint32_t shift) {
  if (shift == 0) return w;
  if (shift >= 128) return {0, (w.high | w.low) != 0 ? 1u : 0u};
  if (shift >= 64) {
    const std::uint32_t within = shift - 64;
    const std::uint64_t lost = w.low | (within == 0 ? 0 : w.high << (64 - within));
    return {0, (within == 0 ? w.high : w.high >> within) | (lost != 0 ? 1u : 0u)};
  }
  const std::uint64_t lost = w.low << (64 - shift);
  return {w.high >> shift, (w.low >> shift) | (w.high << (64 - shift)) | (lost != 0 ? 1u : 0u)};
}

// w to its high word, to nearest, ties to even: up when the low word is
// above one half, or exactly one half and the high word odd. An all-ones
// high word that goes up wraps to 0: the caller that can meet it checks.
inline std::uint64_t roundHighWord(Words w) {
  const bool up = (w.low >> 63) != 0 && ((w.low << 1) != 0 || (w.high & 1) != 0);
  return w.high + (up ? 1 : 0);
}

// A result in the normal range, rounded to the extended format; the range is
// the caller's to check. A top bit that is clear (a product below 2^127) is
// shifted in first; a carry out of the top is one binade up.
inline Unpacked roundToExtended(Wide v) {
  const unsigned clear = static_cast<unsigned>(v.words.high >> 63) ^ 1u;
  const Words normal{(v.words.high << clear) | ((v.words.low >> 63) & clear), v.words.low << clear};
  const std::uint64_t rounded = roundHighWord(normal);
  const std::int32_t exponent = v.exponent - static_cast<std::int32_t>(clear);
  // The normal high word is 2^63 or more: it wraps to 0 only from all ones.
  if (rounded == 0) return {topBit, exponent + 1};
  return {rounded, exponent};
}

// A result of any range, rounded and packed as the x87 unit does it with its
// faults masked: below the normal range the value is first shifted down to
// the smallest normal exponent, so that it is rounded once, as a denormal
// (a carry back into the top bit gives the smallest normal); beyond it the
// infinity of its sign, with the overflow flag.
inline ExtendedBits packExtended(Wide v, bool negative, ArithmeticFlags& flags) {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (v.words.high == 0 && v.words.low == 0) return {0, sign};
  const unsigned clear = static_cast<unsigned>(v.words.high >> 63) ^ 1u;
  const std::int32_t exponent = v.exponent - static_cast<std::int32_t>(clear);
  if (exponent < minNormalExponent) {
    const Words shifted =
        shiftRightSticky(v.words, static_cast<std::uint32_t>(minNormalExponent - exponent) - clear);
    const std::uint64_t significand = roundHighWord(shifted);  // below 2^63: no wrap
    const std::uint16_t field = (significand >> 63) != 0 ? 1 : 0;
    return {significand, static_cast<std::uint16_t>(sign | field)};
  }
  const Unpacked rounded = roundToExtended(v);
  if (rounded.exponent > maxNormalExponent) {
    flags |= overflowFlag;
    return {topBit, static_cast<std::uint16_t>(sign | 0x7FFF)};
  }
  return packNormal(rounded, negative);
}

// x to the nearest integer, ties to even, for x below 2^63: the integer
// and the fraction each one shift of the significand, the binary point
// from 1 to 64 bits up.
inline std::uint64_t roundToInteger(Unpacked x) {
  if (x.significand == 0 || x.exponent < -1) return 0;  // below one half
  assert(x.exponent <= 62);
  const auto point = static_cast<std::uint32_t>(63 - x.exponent);
  return roundHighWord({(x.significand >> 1) >> (point - 1), x.significand << (64 - point)});
}

// The bits of the double nearest to a normal magnitude of the doubles'
// normal exponents (2^-1022 to below 2^1024 - 2^970), ties to even: 11 bits
// of the 64 are dropped, all of them in the low word, so no sticky bit is
// needed. The rounded significand is added to the exponent field less one,
// so that a carry into the next binade lands in the field by itself.
// The dropped bits go up as a carry out of a sum, not by a test: the bit
// below a value's 53 is as likely set as clear, and a branch on it, where
// the values follow no pattern, is mispredicted every other time.
inline std::uint64_t normalDoubleBits(Unpacked x, bool negative) {
  const std::uint64_t kept = x.significand >> 11;
  std::uint64_t sum;
  // Up where the dropped bits, at the top of a word, pass one half (less
  // one where the kept bits are odd, for ties to even).
  const bool up = __builtin_add_overflow(x.significand << 53, (topBit - 1) + (kept & 1), &sum);
  const std::uint64_t significand = kept + (up ? 1 : 0);
  const std::uint64_t fieldLessOne = static_cast<std::uint32_t>(x.exponent + 1022);
  return (negative ? topBit : 0) | ((fieldLessOne << 52) + significand);
}

// Whether a non-zero magnitude is below the double's overflow threshold
// (2^1024 - 2^970), where doubleBits takes it.
inline bool belowDoubleOverflow(Unpacked x) {
  constexpr std::int32_t thresholdExponent =
      doubleOverflowThreshold.signExponent - extendedExponentBias;
  return x.exponent < thresholdExponent ||
         (x.exponent == thresholdExponent && x.significand < doubleOverflowThreshold.significand);
}

// Whether normalDoubleBits takes x: a normal double's exponent, below the
// overflow threshold. The last binade, the largest double's, is tested
// apart, so that every other exponent passes one comparison.
inline bool inNormalDoubleRange(Unpacked x) {
  if (x.exponent >= -1022 && x.exponent <= 1022) [[likely]]
    return true;
  return x.exponent == 1023 && belowDoubleOverflow(x);
}

// normalDoubleBits for any non-zero magnitude below the double's overflow
// threshold: below 2^-1022 a denormal keeps fewer bits, with a field of 0,
// and a carry out of the denormals gives the smallest normal.
inline std::uint64_t doubleBits(Unpacked x, bool negative) {
  constexpr std::int32_t minNormalDoubleExponent = -1022;
  if (x.exponent >= minNormalDoubleExponent) return normalDoubleBits(x, negative);
  const auto dropped = static_cast<std::uint32_t>(11 + minNormalDoubleExponent - x.exponent);
  const std::uint64_t significand = roundHighWord(shiftRightSticky({x.significand, 0}, dropped));
  return (negative ? topBit : 0) | significand;
}

// --- Doubles of the normal range, in a few integer steps ---

// A product's wide result stored: rounded to the extended format, then to a
// double, each to nearest, ties to even; false where the double would be no
// normal one, below 2^-1022 or rounding to 2^1024. Let H be the high word
// with the top bit at the top (shifted up one place where it is clear) and
// t = H mod 2^11 the bits the double drops. The first rounding adds at most
// one to H, so outside t = 0x3FF and t = 0x400 it moves no bit of H across
// the double's half-way point (a t of 0x7FF that carries comes to a t of 0,
// with H's 53 bits one up, as they round anyway), and the double is H's top
// 53 bits rounded by the bit below them. Those two t, near the half-way
// point, take the two roundings in turn. Outside them the kept bits are
// shifted out of the unnormalized word by the top bit's place, so that
// nothing on the value's way waits for a second shift.
inline bool wideToNormalDoubleBits(Wide v, bool negative, std::uint64_t& bits) {
  const unsigned clear = static_cast<unsigned>(v.words.high >> 63) ^ 1u;
  const std::uint64_t dropped = ((v.words.high << clear) | ((v.words.low >> 63) & clear)) & 0x7FF;
  if (dropped - 0x3FF <= 1) [[unlikely]] {
    const Unpacked extended = roundToExtended(v);
    if (!inNormalDoubleRange(extended)) return false;
    bits = normalDoubleBits(extended, negative);
    return true;
  }
  const std::int32_t exponent = v.exponent - static_cast<std::int32_t>(clear);
  const auto fieldLessOne = static_cast<std::uint32_t>(exponent + 1022);
  if (fieldLessOne > 2045) return false;  // below 2^-1022 or from 2^1024 on
  // The 53 bits and the one below them, rounded by that one: (x + 1) / 2.
  const std::uint64_t significand = ((v.words.high >> (10 - clear)) + 1) >> 1;
  const std::uint64_t magnitude = (std::uint64_t{fieldLessOne} << 52) + significand;
  if (magnitude >= 0x7FF0'0000'0000'0000u) return false;  // rounded up to 2^1024
  bits = (negative ? topBit : 0) | magnitude;
  return true;
}

// A zero or a normal double, unpacked exactly with its sign; false for
// denormals, infinities and NaNs.
inline bool unpackNormalDouble(double value, Unpacked& unpacked, bool& negative) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto field = static_cast<std::uint32_t>((bits >> 52) & 0x7FF);
  negative = (bits >> 63) != 0;
  if (field - 1 >= 0x7FE) {
    unpacked = {};
    return (bits << 1) == 0;
  }
  unpacked = {topBit | (bits << 11), static_cast<std::int32_t>(field) - 1023};
  return true;
}

// A normal double, widened exactly; false for zeros, denormals, infinities
// and NaNs.
inline bool widenNormalDouble(double value, ExtendedBits& widened) {
  Unpacked unpacked;
  bool negative;
  if (!unpackNormalDouble(value, unpacked, negative) || unpacked.significand == 0) return false;
  widened = packNormal(unpacked, negative);
  return true;
}

// A normal value of a normal double's exponent, below the overflow
// threshold so that no rounding reaches the overflow, rounded to the
// nearest double; false for every other value.
inline bool narrowToNormalDouble(ExtendedBits bits, double& narrowed) {
  const int exponent = (bits.signExponent & 0x7FFF) - extendedExponentBias;
  if (!inNormalDoubleRange({bits.significand, exponent}) || (bits.significand >> 63) == 0)
    return false;
  narrowed = std::bit_cast<double>(
      normalDoubleBits({bits.significand, exponent}, (bits.signExponent & 0x8000) != 0));
  return true;
}

// Any normal value below the double's overflow threshold, rounded to the
// nearest double: a denormal or a zero below 2^-1022. False for zeros,
// denormals, infinities, NaNs and the refused encodings, and from the
// threshold on, where the store overflows.
inline bool narrowToFiniteDouble(ExtendedBits bits, double& narrowed) {
  const int field = bits.signExponent & 0x7FFF;
  if (field == 0 || field == 0x7FFF || (bits.significand >> 63) == 0) return false;
  const Unpacked magnitude{bits.significand, field - extendedExponentBias};
  if (!belowDoubleOverflow(magnitude)) return false;
  narrowed = std::bit_cast<double>(doubleBits(magnitude, (bits.signExponent & 0x8000) != 0));
  return true;
}

// --- Exact results, for rounding ---

// a * b, both non-zero: the product of two significands, from 2^126 on.
inline Wide product(Unpacked a, Unpacked b) {
  return {multiplyWide(a.significand, b.significand), a.exponent + b.exponent + 1};
}

// a / b, both non-zero, as 64 quotient bits and a low word that says what the
// remainder is worth: nothing, below one half, one half, or above. The
// dividend goes up one place more when its significand is the smaller, so
// that the quotient has exactly 64 bits.
inline Wide quotient(Unpacked a, Unpacked b) {
  const bool smaller = a.significand < b.significand;
  const Words dividend =
      smaller ? Words{a.significand, 0} : Words{a.significand >> 1, a.significand << 63};
  std::uint64_t remainder = 0;
  const std::uint64_t q = divideWide(dividend, b.significand, remainder);
  std::uint64_t rest = 0;
  if (remainder != 0) {
    const std::uint64_t toNext = b.significand - remainder;
    rest = remainder > toNext ? 0xC000000000000000u : remainder == toNext ? topBit : topBit >> 1;
  }
  return {{q, rest}, a.exponent - b.exponent - (smaller ? 1 : 0)};
}

// x + y, both non-zero and y no larger in exponent: both set one place down
// in the words, so that a carry out of the sum still fits, and y shifted to
// x's scale with what falls out kept sticky.
inline Wide sum(Unpacked x, Unpacked y) {
  const Words aligned = shiftRightSticky({y.significand >> 1, y.significand << 63},
                                         static_cast<std::uint32_t>(x.exponent - y.exponent));
  Words w{x.significand >> 1, x.significand << 63};
  w.low += aligned.low;
  w.high += aligned.high + (w.low < aligned.low ? 1 : 0);
  return {w, x.exponent + 1};
}

}  // namespace max3::soft
