/*
 * Computes on 80-bit extended values with integers alone. Special operands are settled here by
 * their class; finite non-zero ones are unpacked, combined by the soft routines and packed again,
 * which is where a result is rounded. multiply and divide send refused operands and NaNs through
 * the same two helpers, and timesTenPlus builds on multiply. The conversions from and to a double
 * take the values that the inline steps in the header turn away. Faults are added to the caller's
 * flags, so several operations can run before one check.
 */
#include "extended_soft.h"

#include <bit>
#include <utility>

#include "soft_arithmetic.h"

namespace max3 {
namespace {

constexpr std::int32_t bias = SoftExtended::exponentBias;
constexpr std::uint16_t maxField = 0x7FFF;
constexpr std::uint64_t integerBit = soft::topBit;
constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;

SoftExtended zero(bool sign) {
  return SoftExtended::fromBits({0, sign ? std::uint16_t{0x8000} : std::uint16_t{0}});
}

SoftExtended infinityOf(bool sign) {
  return sign ? SoftExtended::infinity().negated() : SoftExtended::infinity();
}

// The NaN that NaN operands give, quieted, as the unit chooses it: of a
// signaling and a quiet one, the quiet one; of two alike, the larger
// significand. A signaling one is an invalid operation.
SoftExtended propagateNan(SoftExtended a, SoftExtended b, ArithmeticFlags& flags) {
  const bool signalingA = isSignalingNan(a.bits());
  const bool signalingB = isSignalingNan(b.bits());
  // The fault is reported even where the quiet operand is the one returned.
  if (signalingA || signalingB) flags |= invalidOperationFlag;
  SoftExtended nan = a;
  if (!a.isNan()) {
    nan = b;
  } else if (b.isNan()) {
    if (signalingA != signalingB) {
      nan = signalingA ? b : a;
    } else if ((b.bits().significand & ~quietBit) > (a.bits().significand & ~quietBit)) {
      nan = b;
    }
  }
  // The sign is the chosen NaN's own, not the exclusive or of the operands' signs.
  const ExtendedBits bits = nan.bits();
  return SoftExtended::fromBits({bits.significand | quietBit | integerBit, bits.signExponent});
}

// What the unit gives for an operation it refuses, with the fault masked.
SoftExtended invalid(ArithmeticFlags& flags) {
  flags |= invalidOperationFlag;
  return SoftExtended::fromBits({0xC000000000000000u, 0xFFFF});
}

}  // namespace

SoftExtended SoftExtended::fromOtherDouble(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool sign = (bits >> 63) != 0;
  const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint16_t signField = sign ? 0x8000 : 0;
  if (field == 0x7FF) {
    if (fraction == 0) return infinityOf(sign);
    // The 52 fraction bits move up to sit right below the integer bit. The quiet bit is forced, so
    // a signaling NaN comes out quiet, and no flag records it.
    return fromBits({integerBit | quietBit | (fraction << 11),
                     static_cast<std::uint16_t>(signField | maxField)});
  }
  if (field == 0) {
    if (fraction == 0) return zero(sign);
    // A denormal double is fraction x 2^-1074 and becomes a normal value here: the leading one
    // moves up to the integer bit and the exponent drops to match. Fraction 1 shifts by 63 and
    // gets the exponent bias - 1074.
    const int shift = std::countl_zero(fraction);
    return fromBits(
        {fraction << shift, static_cast<std::uint16_t>(signField | (bias - 1074 + 63 - shift))});
  }
  return fromBits({integerBit | (fraction << 11),
                   static_cast<std::uint16_t>(signField | (field - 1023 + bias))});
}

SoftExtended SoftExtended::fromInteger(std::uint64_t value) {
  return fromBits(soft::packNormal(soft::unpackInteger(value), false));
}

SoftExtended multiply(SoftExtended a, SoftExtended b, ArithmeticFlags& flags) {
  const bool sign = a.signBit() != b.signBit();
  // This test has to come first: isNan and isInfinite ignore the integer bit, so a pseudo-NaN or
  // pseudo-infinity would otherwise pass for a real one. Signaling NaNs go on to propagateNan.
  if (isNonCanonical(a.bits()) || isNonCanonical(b.bits())) return invalid(flags);
  if (a.isNan() || b.isNan()) return propagateNan(a, b, flags);
  if (a.isInfinite() || b.isInfinite()) {
    if (a.isZero() || b.isZero()) return invalid(flags);
    return infinityOf(sign);
  }
  if (a.isZero() || b.isZero()) return zero(sign);
  const soft::Wide product =
      soft::product(soft::unpackFinite(a.bits()), soft::unpackFinite(b.bits()));
  return SoftExtended::fromBits(soft::packExtended(product, sign, flags));
}

SoftExtended divide(SoftExtended a, SoftExtended b, ArithmeticFlags& flags) {
  const bool sign = a.signBit() != b.signBit();
  if (isNonCanonical(a.bits()) || isNonCanonical(b.bits())) return invalid(flags);
  if (a.isNan() || b.isNan()) return propagateNan(a, b, flags);
  // Infinity over zero leaves here as a plain infinity, so the divide-by-zero flag below is kept
  // for a finite non-zero dividend.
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
  const soft::Wide quotient =
      soft::quotient(soft::unpackFinite(a.bits()), soft::unpackFinite(b.bits()));
  return SoftExtended::fromBits(soft::packExtended(quotient, sign, flags));
}

SoftExtended SoftExtended::timesTenPlus(unsigned digit, ArithmeticFlags& flags) const {
  // A refused operand or a NaN stays what the product makes of it.
  const SoftExtended product = multiply(*this, fromInteger(10), flags);
  if (digit == 0) return product;
  // Zero has no leading bit to align a sum on, and the digit alone is the exact result.
  if (product.isZero()) return fromInteger(digit);
  if (!product.isFinite()) return product;
  // Both are positive: the smaller added to the larger.
  soft::Unpacked x = soft::unpackFinite(product.bits());
  soft::Unpacked y = soft::unpackInteger(digit);
  // A product of 10 or more needs no swap for a digit up to 9; a small one does, as when 0.125
  // gives 1.25 and the digit is 7.
  if (y.exponent > x.exponent) std::swap(x, y);
  return SoftExtended::fromBits(soft::packExtended(soft::sum(x, y), false, flags));
}

// Nothing here tests for a NaN, an infinity or the range, and no flag can report one: the caller
// must have ruled them out.
std::uint64_t SoftExtended::roundedToUnsigned() const {
  return soft::roundToInteger(soft::unpackFinite(bits()));
}

double SoftExtended::toOtherDouble(ArithmeticFlags& flags) const {
  double narrowed;
  if (soft::narrowToFiniteDouble(bits(), narrowed)) return narrowed;
  constexpr SoftExtended threshold = fromBits(doubleOverflowThreshold);
  const std::uint64_t sign = signBit() ? std::uint64_t{1} << 63 : 0;
  if (isNonCanonical(bits())) {
    flags |= invalidOperationFlag;
    return std::bit_cast<double>(0xFFF8000000000000u);  // the unit's default NaN
  }
  if (isNan()) {
    // Quieted, its payload's top bits kept; a signaling one is refused.
    if (isSignalingNan(bits())) flags |= invalidOperationFlag;
    // Shifting left by one drops the integer bit, and shifting right by 12 leaves the top 52
    // payload bits. Setting bit 51 also keeps the fraction from being zero, which would read as an
    // infinity.
    return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52) | (std::uint64_t{1} << 51) |
                                 ((significand_ << 1) >> 12));
  }
  // Infinities leave before the threshold test, which they would pass and so be reported as an
  // overflow.
  if (isInfinite()) return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
  // Equality counts as overflow: the threshold is a tie, and the largest double's significand is
  // odd, so ties to even goes up to 2^1024.
  if (magnitude() >= threshold) {
    flags |= overflowFlag;
    return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
  }
  if (isZero()) return std::bit_cast<double>(sign);
  return std::bit_cast<double>(soft::doubleBits(soft::unpackFinite(bits()), signBit()));
}

std::partial_ordering SoftExtended::compare(SoftExtended a, SoftExtended b) {
  // The unit finds no order for a NaN or an encoding it refuses.
  if (a.isNan() || b.isNan() || isInvalidOperand(a.bits()) || isInvalidOperand(b.bits()))
    return std::partial_ordering::unordered;
  if (a.isZero() && b.isZero()) return std::partial_ordering::equivalent;
  if (a.signBit() != b.signBit())
    return a.signBit() ? std::partial_ordering::less : std::partial_ordering::greater;
  // Denormals and pseudo-denormals have the scale of the smallest normal
  // exponent: by that, the significands then order them by value.
  const int exponentA = a.biasedExponent() == 0 ? 1 : a.biasedExponent();
  const int exponentB = b.biasedExponent() == 0 ? 1 : b.biasedExponent();
  // A pseudo-denormal with field 0 and the same significand as a value with field 1 is equal to
  // it, since both now have exponent 1.
  if (exponentA == exponentB && a.significand_ == b.significand_)
    return std::partial_ordering::equivalent;
  const bool below =
      exponentA != exponentB ? exponentA < exponentB : a.significand_ < b.significand_;
  // For negative values the order of magnitudes turns round: with -2 and -3, below is true and the
  // sign is set, so the answer is greater.
  return below != a.signBit() ? std::partial_ordering::less : std::partial_ordering::greater;
}

}  // namespace max3
