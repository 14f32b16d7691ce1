#include "channel/numbers/extended_soft.h"

#include <bit>
#include <utility>

#include "channel/numbers/wide_integer.h"

namespace max3 {
namespace {

constexpr std::int32_t bias = SoftExtended::exponentBias;
constexpr std::uint16_t maxField = 0x7FFF;
constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;

// Where a result is rounded to: how many significand bits it keeps and the
// range of its exponent (biased as the extended format's).
struct Format {
  int precision;
  std::int32_t minExponent;  // of the normal numbers; below, denormals
  std::int32_t maxExponent;
};
constexpr Format extendedFormat{64, 1, maxField - 1};
constexpr Format doubleFormat{53, bias - 1022, bias + 1023};

// A finite value as sign, unbounded exponent and a significand whose top bit
// is set (or zero): sig * 2^(exponent - bias - 63).
struct Unpacked {
  bool sign;
  std::int32_t exponent;
  std::uint64_t significand;
};

Unpacked unpack(ExtendedBits bits) {
  const bool sign = (bits.signExponent & 0x8000) != 0;
  std::int32_t exponent = bits.signExponent & maxField;
  std::uint64_t significand = bits.significand;
  if (significand == 0) return {sign, 0, 0};
  if (exponent == 0) exponent = 1;  // a denormal has the smallest normal exponent
  const int shift = std::countl_zero(significand);
  return {sign, exponent - shift, significand << shift};
}

struct Rounded {
  bool sign;
  std::int32_t exponent;
  std::uint64_t significand;  // top bit clear for a denormal (then exponent is the minimum)
  bool overflow;
};

// Shifts (significand, extra) right by `shift` bits, keeping in the lowest
// bit whether anything nonzero was shifted out.
void shiftRightSticky(std::uint64_t& significand, std::uint64_t& extra, std::int32_t shift) {
  if (shift <= 0) return;
  bool lost;
  if (shift >= 128) {
    lost = (significand | extra) != 0;
    significand = 0;
    extra = 0;
  } else if (shift >= 64) {
    const std::int32_t within = shift - 64;
    lost = extra != 0 || (within > 0 && (significand << (64 - within)) != 0);
    extra = within > 0 ? significand >> within : significand;
    significand = 0;
  } else {
    lost = (extra << (64 - shift)) != 0;
    extra = (extra >> shift) | (significand << (64 - shift));
    significand >>= shift;
  }
  if (lost) extra |= 1;
}

// The one routine that rounds. The exact value is (significand + extra / 2^64)
// * 2^(exponent - bias - 63), with the top bit of significand set or the
// whole zero; it is rounded to nearest, ties to even, to the top
// `format.precision` bits of the significand, denormalized first when it
// lies below the normal range.
Rounded roundAndPack(bool sign, std::int32_t exponent, std::uint64_t significand,
                     std::uint64_t extra, Format format) {
  if (significand == 0 && extra == 0) return {sign, format.minExponent, 0, false};
  if (exponent < format.minExponent) {
    shiftRightSticky(significand, extra, format.minExponent - exponent);
    exponent = format.minExponent;
  }
  const int dropped = 64 - format.precision;  // low bits of the significand to drop
  bool half;
  bool belowHalf;
  bool odd;
  if (dropped == 0) {
    half = (extra >> 63) != 0;
    belowHalf = (extra << 1) != 0;
    odd = (significand & 1) != 0;
  } else if (dropped == 64) {
    half = (significand >> 63) != 0;
    belowHalf = (significand << 1) != 0 || extra != 0;
    odd = false;
    significand = 0;
  } else {
    const std::uint64_t unit = std::uint64_t{1} << dropped;
    half = (significand & (unit >> 1)) != 0;
    belowHalf = (significand & ((unit >> 1) - 1)) != 0 || extra != 0;
    odd = (significand & unit) != 0;
    significand &= ~(unit - 1);
  }
  if (half && (belowHalf || odd)) {
    const std::uint64_t unit = dropped == 64 ? 0 : std::uint64_t{1} << dropped;
    significand += unit;
    if (significand < unit || unit == 0) {  // carried out of the top: one binade up
      significand = integerBit;
      ++exponent;
    }
  }
  return {sign, exponent, significand, exponent > format.maxExponent};
}

SoftExtended infinityOf(bool sign);

// An overflow gives the infinity of its sign, as the unit does with the
// fault masked, and is reported.
SoftExtended pack(const Rounded& r, ArithmeticFlags& flags) {
  if (r.overflow) {
    flags |= overflowFlag;
    return infinityOf(r.sign);
  }
  const std::uint16_t sign = r.sign ? 0x8000 : 0;
  const bool normal = (r.significand & integerBit) != 0;
  const auto field = static_cast<std::uint16_t>(normal ? r.exponent : 0);
  return SoftExtended::fromBits({r.significand, static_cast<std::uint16_t>(sign | field)});
}

SoftExtended zero(bool sign) {
  return SoftExtended::fromBits({0, sign ? std::uint16_t{0x8000} : std::uint16_t{0}});
}

SoftExtended infinityOf(bool sign) {
  return sign ? SoftExtended::infinity().negated() : SoftExtended::infinity();
}

// The NaN a NaN operand gives, quieted: of two, the larger significand.
SoftExtended propagateNan(SoftExtended a, SoftExtended b) {
  SoftExtended nan = a;
  if (!a.isNan() ||
      (b.isNan() && (b.bits().significand & ~quietBit) > (a.bits().significand & ~quietBit))) {
    nan = b;
  }
  const ExtendedBits bits = nan.bits();
  return SoftExtended::fromBits({bits.significand | quietBit | integerBit, bits.signExponent});
}

// What the unit gives for an operation it refuses, with the fault masked.
SoftExtended invalid(ArithmeticFlags& flags) {
  flags |= invalidOperationFlag;
  return SoftExtended::fromBits({0xC000000000000000u, 0xFFFF});
}

}  // namespace

SoftExtended SoftExtended::fromDouble(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool sign = (bits >> 63) != 0;
  const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint16_t signField = sign ? 0x8000 : 0;
  if (field == 0x7FF) {
    if (fraction == 0) return infinityOf(sign);
    return fromBits({integerBit | quietBit | (fraction << 11),
                     static_cast<std::uint16_t>(signField | maxField)});
  }
  if (field == 0) {
    if (fraction == 0) return zero(sign);
    const int shift = std::countl_zero(fraction);
    return fromBits(
        {fraction << shift, static_cast<std::uint16_t>(signField | (bias - 1074 + 63 - shift))});
  }
  return fromBits({integerBit | (fraction << 11),
                   static_cast<std::uint16_t>(signField | (field - 1023 + bias))});
}

SoftExtended SoftExtended::fromInteger(std::uint64_t value) {
  if (value == 0) return SoftExtended();
  const int shift = std::countl_zero(value);
  return fromBits({value << shift, static_cast<std::uint16_t>(bias + 63 - shift)});
}

SoftExtended multiply(SoftExtended a, SoftExtended b, ArithmeticFlags& flags) {
  const bool sign = a.signBit() != b.signBit();
  if (isInvalidOperand(a.bits()) || isInvalidOperand(b.bits())) return invalid(flags);
  if (a.isNan() || b.isNan()) return propagateNan(a, b);
  if (a.isInfinite() || b.isInfinite()) {
    if (a.isZero() || b.isZero()) return invalid(flags);
    return infinityOf(sign);
  }
  if (a.isZero() || b.isZero()) return zero(sign);
  const Unpacked x = unpack(a.bits());
  const Unpacked y = unpack(b.bits());
  Words product = multiplyWide(x.significand, y.significand);  // from 2^126 to below 2^128
  std::int32_t exponent = x.exponent + y.exponent - bias + 1;
  if ((product.high >> 63) == 0) {
    product = {(product.high << 1) | (product.low >> 63), product.low << 1};
    --exponent;
  }
  return pack(roundAndPack(sign, exponent, product.high, product.low, extendedFormat), flags);
}

SoftExtended divide(SoftExtended a, SoftExtended b, ArithmeticFlags& flags) {
  const bool sign = a.signBit() != b.signBit();
  if (isInvalidOperand(a.bits()) || isInvalidOperand(b.bits())) return invalid(flags);
  if (a.isNan() || b.isNan()) return propagateNan(a, b);
  if (a.isInfinite()) {
    if (b.isInfinite()) return invalid(flags);
    return infinityOf(sign);
  }
  if (b.isInfinite()) return zero(sign);
  if (b.isZero()) {
    if (a.isZero()) return invalid(flags);
    flags |= divideByZeroFlag;
    return infinityOf(sign);
  }
  if (a.isZero()) return zero(sign);
  const Unpacked x = unpack(a.bits());
  const Unpacked y = unpack(b.bits());
  // A quotient of exactly 64 bits: the dividend goes up one place more when
  // its significand is the smaller.
  const bool smaller = x.significand < y.significand;
  const Words dividend =
      smaller ? Words{x.significand, 0} : Words{x.significand >> 1, x.significand << 63};
  std::uint64_t remainder = 0;
  const std::uint64_t quotient = divideWide(dividend, y.significand, remainder);
  // What lies below the quotient, as extra bits: nothing, less than half,
  // exactly half, or more.
  std::uint64_t extra = 0;
  if (remainder != 0) {
    const std::uint64_t rest = y.significand - remainder;
    extra = remainder > rest ? 0xC000000000000000u : remainder == rest ? integerBit : quietBit;
  }
  const std::int32_t exponent = x.exponent - y.exponent + bias - (smaller ? 1 : 0);
  return pack(roundAndPack(sign, exponent, quotient, extra, extendedFormat), flags);
}

SoftExtended SoftExtended::timesTenPlus(unsigned digit, ArithmeticFlags& flags) const {
  if (isInvalidOperand(bits())) return invalid(flags);
  const SoftExtended product = multiply(*this, fromInteger(10), flags);
  if (digit == 0) return product;
  if (product.isZero()) return fromInteger(digit);
  if (!product.isFinite()) return product;
  // Both are positive: align the smaller to the larger and add.
  Unpacked x = unpack(product.bits());
  Unpacked y = unpack(fromInteger(digit).bits());
  if (y.exponent > x.exponent) std::swap(x, y);
  std::uint64_t addend = y.significand;
  std::uint64_t addendExtra = 0;
  if (x.exponent > y.exponent) shiftRightSticky(addend, addendExtra, x.exponent - y.exponent);
  std::uint64_t high = x.significand + addend;
  std::uint64_t low = addendExtra;
  std::int32_t exponent = x.exponent;
  if (high < x.significand) {  // carried out of the top
    low = (low >> 1) | (high << 63) | (low & 1);
    high = (high >> 1) | integerBit;
    ++exponent;
  }
  return pack(roundAndPack(false, exponent, high, low, extendedFormat), flags);
}

std::uint64_t SoftExtended::roundedToUnsigned() const {
  if (isZero()) return 0;
  const Unpacked x = unpack(bits());
  // Keep the bits above the binary point: as many as the exponent gives.
  const std::int32_t integerBits = x.exponent - bias + 1;
  if (integerBits < 0) return 0;  // below one half
  const Format toInteger{integerBits, x.exponent, x.exponent + 1};
  const Rounded r = roundAndPack(false, x.exponent, x.significand, 0, toInteger);
  if (r.significand == 0) return 0;
  return r.significand >> (63 - (r.exponent - bias));
}

double SoftExtended::toDouble(ArithmeticFlags& flags) const {
  constexpr SoftExtended threshold = fromBits({0xFFFFFFFFFFFFFC00u, bias + 1023});
  const std::uint64_t sign = signBit() ? std::uint64_t{1} << 63 : 0;
  if (isInvalidOperand(bits())) {
    flags |= invalidOperationFlag;
    return std::bit_cast<double>(0xFFF8000000000000u);  // the unit's default NaN
  }
  if (isNan()) {
    return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52) | (std::uint64_t{1} << 51) |
                                 ((significand_ << 1) >> 12));
  }
  if (isInfinite()) return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
  if (magnitude() >= threshold) {
    flags |= overflowFlag;
    return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
  }
  if (isZero()) return std::bit_cast<double>(sign);
  const Unpacked x = unpack(bits());
  const Rounded r = roundAndPack(x.sign, x.exponent, x.significand, 0, doubleFormat);
  if (r.significand == 0) return std::bit_cast<double>(sign);
  if ((r.significand & integerBit) == 0) return std::bit_cast<double>(sign | (r.significand >> 11));
  const std::int32_t biased = r.exponent - bias + 1023;
  const auto field = static_cast<std::uint64_t>(biased);
  return std::bit_cast<double>(sign | (field << 52) | ((r.significand << 1) >> 12));
}

int SoftExtended::compare(SoftExtended a, SoftExtended b) {
  // The unit finds no order for a NaN or an encoding it refuses.
  if (a.isNan() || b.isNan() || isInvalidOperand(a.bits()) || isInvalidOperand(b.bits())) return 2;
  if (a.isZero() && b.isZero()) return 0;
  if (a.signBit() != b.signBit()) return a.signBit() ? -1 : 1;
  // Denormals and pseudo-denormals have the scale of the smallest normal
  // exponent: by that, the significands then order them by value.
  const int exponentA = a.biasedExponent() == 0 ? 1 : a.biasedExponent();
  const int exponentB = b.biasedExponent() == 0 ? 1 : b.biasedExponent();
  if (exponentA == exponentB && a.significand_ == b.significand_) return 0;
  const bool below =
      exponentA != exponentB ? exponentA < exponentB : a.significand_ < b.significand_;
  return (below != a.signBit()) ? -1 : 1;
}

}  // namespace max3
