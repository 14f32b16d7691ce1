// The software extended arithmetic against the x87 unit, bit for bit and
// failure for failure, on random and on boundary operands. The count of
// random operands per operation comes from MAX3_DIFFERENTIAL_COUNT.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "extended_soft.h"
#include "extended_x87.h"
#include "support/extended_image.h"
#include "support/flag_names.h"

namespace max3 {
namespace {

using testing::imageOf;

using testing::failureClassFor;

// The exponent field that stands for 2^0. With the integer bit set, a field e and a significand s
// mean s * 2^(e - bias - 63), so {1ull << 63, bias} is 1.0 and {0xC000000000000000u, bias} is 1.5.
constexpr int bias = 16383;

// The environment is read at every call, and the loops below call it in their conditions. Text
// without leading digits parses as 0, which leaves just the listed boundary operands.
std::size_t randomCount() {
  const char* count = std::getenv("MAX3_DIFFERENTIAL_COUNT");
  return count != nullptr ? std::strtoull(count, nullptr, 10) : 100'000;
}

// What an operation gave: the class of the failure its first flag raises,
// if any, and its bits, which after a flag are what the unit gives with the
// fault masked (an infinity, the default NaN).
struct Outcome {
  // Compared as text, so the names onTheUnit writes, "nothing" included, have to be spelled as
  // failureClassFor spells them.
  std::string raised;
  std::uint64_t significand = 0;
  // Stays 0 when the outcome holds a double, whose 64 bits fit in the significand alone. Comparing
  // bits rather than values lets identical NaNs match and keeps +0 apart from -0.
  std::uint16_t signExponent = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// GoogleTest prints a mismatch through this operator. A clean 1.0 shows as "nothing
// 3fff:8000000000000000".
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << o.raised << ' ' << std::hex << o.signExponent << ':' << o.significand;
}

// `operation` takes the flags and gives the bits.
template <class Operation>
Outcome outcomeOf(Operation&& operation) {
  ArithmeticFlags flags = 0;
  const ExtendedBits bits = operation(flags);
  return {failureClassFor(flags), bits.significand, bits.signExponent};
}

// The unit itself, every fault masked, with its status word read after the
// operation: the reference for what the unit refuses, not only for bits.
long double nativeOf(ExtendedBits bits) {
  // An extended has 10 bytes of content, and the rest of a long double is padding. Copying the two
  // parts separately keeps encodings that no arithmetic conversion could produce, such as
  // unnormals and signaling NaNs.
  long double value = 0;
  std::memcpy(&value, &bits.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &bits.signExponent, 2);
  return value;
}

ExtendedBits bitsOf(long double value) {
  ExtendedBits bits{};
  std::memcpy(&bits.significand, &value, 8);
  std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return bits;
}

// The exception bits of the status word are sticky, so they are cleared first and read straight
// after the operation. Otherwise a fault from an earlier operand would be charged to this one. The
// operation must load its operands, compute and store inside the callable.
template <class Operation>
Outcome onTheUnit(Operation&& operation) {
  __asm__ volatile("fnclex" ::: "memory");
  const ExtendedBits bits = operation();
  std::uint16_t status;
  __asm__ volatile("fnstsw %0" : "=m"(status)::"memory");
  Outcome outcome{"nothing", bits.significand, bits.signExponent};
  // Bit 0 is invalid operation, bit 2 division by zero and bit 3 overflow, tested in that order so
  // that one name results. Denormal, underflow and inexact bits are ignored: a status of 0x28,
  // overflow with inexact, gives "EOverflow".
  if ((status & 1) != 0)
    outcome.raised = "EInvalidOp";
  else if ((status & 4) != 0)
    outcome.raised = "EZeroDivide";
  else if ((status & 8) != 0)
    outcome.raised = "EOverflow";
  return outcome;
}

Outcome unitTimes(ExtendedBits a, ExtendedBits b) {
  return onTheUnit([&] {
    // Volatile keeps the compiler from folding the product or moving it outside the span between
    // clearing and reading the status word.
    volatile long double x = nativeOf(a), y = nativeOf(b);
    volatile long double r = x * y;
    return bitsOf(r);
  });
}

Outcome unitOver(ExtendedBits a, ExtendedBits b) {
  return onTheUnit([&] {
    volatile long double x = nativeOf(a), y = nativeOf(b);
    volatile long double r = x / y;
    return bitsOf(r);
  });
}

// Packs a double into ExtendedBits so that outcomeOf and onTheUnit can carry it. The result is a
// container for comparison, not an extended value.
ExtendedBits doubleImage(double value) {
  return {std::bit_cast<std::uint64_t>(value), 0};
}

// Canonical operands, weighted towards the places where rounding and the
// ranges have edges.
class Operands {
 public:
  // The generator's sequence is fixed by its seed, so a failing operand comes back on the next run
  // with the same count. Adding or reordering draws changes the operands that follow.
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  ExtendedBits next() {
    const std::uint64_t pick = random_() % 16;
    std::int32_t exponent;
    switch (pick) {
      case 0:
        exponent = static_cast<std::int32_t>(random_() % 80);
        break;  // denormals
      case 1:
        exponent = 0x7FFE - static_cast<std::int32_t>(random_() % 80);
        break;  // overflow
      case 2:
        // Unbiased exponents 1021 to 1025, around 1023, the largest a finite double has.
        exponent = bias + 1023 + static_cast<std::int32_t>(random_() % 5) - 2;
        break;
      case 3:
        // Unbiased exponents -1022 down to -1081, which cross the double denormals and go past
        // 2^-1075, half the smallest one.
        exponent = bias - 1022 - static_cast<std::int32_t>(random_() % 60);
        break;
      case 4:
        return special();
      default:
        exponent = static_cast<std::int32_t>(bias + (random_() % 2000) - 1000);
        break;
    }
    return withExponent(exponent);
  }

  // Gives a canonical operand whatever the argument: the exponent is clamped to 0 through 0x7FFE,
  // and the integer bit is cleared for 0 and set otherwise. Infinities and NaNs therefore come
  // from special() alone.
  ExtendedBits withExponent(std::int32_t exponent) {
    std::uint64_t significand = random_();
    switch (random_() % 6) {
      case 0:
        significand |= 0x7FFFFFFFFFFFFFFFu;
        break;  // all ones
      case 1:
        significand &= 0xFFFFFFFF00000000u;
        break;  // short
      case 2:
        // A double keeps 53 of the 64 significand bits. The 11 dropped bits are set to 0x400,
        // exactly half of 0x800, so storing as a normal double must break a tie.
        significand = (significand & 0xFFFFFFFFFFFFF800u) | 0x400u;
        break;  // a double tie
      default:
        break;
    }
    if (exponent <= 0) exponent = 0;
    if (exponent >= 0x7FFF) exponent = 0x7FFE;
    significand = exponent == 0 ? significand & ~(1ull << 63) : significand | (1ull << 63);
    const std::uint16_t sign = (random_() & 1) != 0 ? 0x8000 : 0;
    return {significand, static_cast<std::uint16_t>(sign | exponent)};
  }

  std::uint64_t raw() { return random_(); }

 private:
  // Zeros, ones, infinities, quiet and signaling NaNs, and the encodings the
  // unit refuses: unnormals, pseudo-infinities, pseudo-NaNs; besides,
  // pseudo-denormals, which it takes.
  ExtendedBits special() {
    const std::uint16_t sign = (random_() & 1) != 0 ? 0x8000 : 0;
    // Bits 63 and 62 are left clear so that the cases below choose them: they tell quiet NaNs,
    // signaling NaNs and pseudo-NaNs apart.
    const std::uint64_t low = random_() & 0x3FFFFFFFFFFFFFFFu;
    const auto field = [sign](std::uint32_t exponent) {
      return static_cast<std::uint16_t>(sign | exponent);
    };
    switch (random_() % 9) {
      case 0:
        return {0, sign};
      case 1:
        return {1ull << 63, field(0x7FFF)};
      case 2:
        return {1ull << 63, field(bias)};
      case 3:
        return {0xC000000000000000u | low, field(0x7FFF)};  // quiet NaN
      case 4:
        // A zero fraction here would encode infinity, so 1 takes its place.
        return {0x8000000000000000u | (low == 0 ? 1 : low), field(0x7FFF)};  // signaling NaN
      case 5:
        return {low >> (random_() % 64), field(1 + random_() % 0x7FFE)};  // unnormal
      case 6:
        return {0, field(0x7FFF)};  // pseudo-infinity
      case 7:
        return {0x4000000000000000u | low, field(0x7FFF)};  // pseudo-NaN
      default:
        return {(1ull << 63) | low, field(0)};  // pseudo-denormal
    }
  }
  std::mt19937_64 random_;
};

// Clears the sign bit and nothing else, so NaNs and refused encodings keep their kind.
ExtendedBits nonNegative(ExtendedBits bits) {
  return {bits.significand, static_cast<std::uint16_t>(bits.signExponent & 0x7FFF)};
}

struct Pair {
  ExtendedBits a, b;
};

// Operands chosen for their edges: the largest extended, ties, denormal
// results, the double overflow threshold and its neighbours.
std::vector<Pair> boundaryPairs() {
  const ExtendedBits one{1ull << 63, bias};
  const ExtendedBits largest{~0ull, 0x7FFE};
  const ExtendedBits smallestNormal{1ull << 63, 1};
  const ExtendedBits smallestDenormal{1, 0};
  std::vector<Pair> pairs = {
      {largest, one},
      {largest, {(1ull << 63) | 1, bias}},
      {largest, {~0ull, bias}},
      {{1ull << 63, 0x7FFE}, {1ull << 63, bias + 1}},
      {smallestNormal, {1ull << 63, bias - 1}},
      {smallestNormal, {~0ull, bias - 1}},
      {smallestDenormal, {1ull << 63, bias - 1}},
      {smallestDenormal, {0xC000000000000000u, bias}},
      {{0xFFFFFFFFFFFFFFFFu, 1}, {0xFFFFFFFFFFFFFFFFu, bias - 1}},
  };
  // 0xC000... x (2^63 + j) leaves exactly half below the kept bits for odd j.
  for (std::uint64_t j = 1; j < 64; ++j) {
    // For j = 1 the product lies 1.5 units above 0xC000000000000000 and goes to the even 2; for j
    // = 3 it lies 4.5 above and goes down to 4.
    pairs.push_back({{0xC000000000000000u, bias}, {(1ull << 63) + j, bias}});
    // The product's exponent field would be 40 - 100 = -60, so its significand moves right 61
    // places into the denormals. About three bits survive, and everything below them must still
    // count in the rounding.
    pairs.push_back({{0xC000000000000000u, 40}, {(1ull << 63) + j, bias - 100}});
  }
  return pairs;
}

TEST(SoftExtended, MultiplyAndDivideAgreeWithTheUnit) {
  Operands operands(1);
  std::vector<Pair> pairs = boundaryPairs();
  for (std::size_t i = 0; i < randomCount(); ++i)
    pairs.push_back({operands.next(), operands.next()});
  for (const Pair& p : pairs) {
    // The operation is a generic argument, so the same two lambdas, times and over, drive both
    // arithmetic types.
    const auto soft = [&](auto op) {
      return outcomeOf([&](ArithmeticFlags& flags) {
        return op(SoftExtended::fromBits(p.a), SoftExtended::fromBits(p.b), flags).bits();
      });
    };
    const auto unit = [&](auto op) {
      return outcomeOf([&](ArithmeticFlags& flags) {
        return op(X87Extended::fromBits(p.a), X87Extended::fromBits(p.b), flags).bits();
      });
    };
    const auto times = [](auto x, auto y, ArithmeticFlags& flags) { return multiply(x, y, flags); };
    const auto over = [](auto x, auto y, ArithmeticFlags& flags) { return divide(x, y, flags); };
    // The comparisons form a chain: software against X87Extended, then X87Extended against bare
    // instructions. An error shared by the two classes would pass the first link and fail the
    // second.
    ASSERT_EQ(soft(times), unit(times)) << imageOf(p.a) << " * " << imageOf(p.b);
    ASSERT_EQ(soft(over), unit(over)) << imageOf(p.a) << " / " << imageOf(p.b);
    ASSERT_EQ(unit(times), unitTimes(p.a, p.b)) << imageOf(p.a) << " * " << imageOf(p.b);
    ASSERT_EQ(unit(over), unitOver(p.a, p.b)) << imageOf(p.a) << " / " << imageOf(p.b);
  }
}

TEST(SoftExtended, DigitStepsAgreeWithTheUnit) {
  Operands operands(2);
  // The first three overflow when multiplied by ten. The third is the closest: 0xCCCCCCCCCCCCCCCD
  // * 10 is 2^67 + 2, just past the 2^16384 limit once scaled. The fourth is 2^64 - 1.
  std::vector<ExtendedBits> values = {
      {~0ull, 0x7FFE},    {~0ull, 0x7FFC}, {0xCCCCCCCCCCCCCCCDu, 0x7FFB},
      {~0ull, bias + 63}, {0, 0},          {1, 0}};
  for (std::size_t i = 0; i < randomCount(); ++i)
    values.push_back(nonNegative(operands.next()));
  for (const ExtendedBits& v : values) {
    const unsigned digit = static_cast<unsigned>(operands.raw() % 10);
    const Outcome soft = outcomeOf([&](ArithmeticFlags& flags) {
      return SoftExtended::fromBits(v).timesTenPlus(digit, flags).bits();
    });
    const Outcome unit = outcomeOf([&](ArithmeticFlags& flags) {
      return X87Extended::fromBits(v).timesTenPlus(digit, flags).bits();
    });
    ASSERT_EQ(soft, unit) << imageOf(v) << " * 10 + " << digit;
    const Outcome bare = onTheUnit([&] {
      volatile long double x = nativeOf(v);
      // Two roundings take place, one after the product and one after the sum, and the status word
      // gathers faults from both. A step that rounded once could differ in the last bit.
      volatile long double r = x * 10.0L + static_cast<long double>(digit);
      return bitsOf(r);
    });
    ASSERT_EQ(unit, bare) << imageOf(v) << " * 10 + " << digit;
  }
}

TEST(SoftExtended, RoundingToAnIntegerAgreesWithTheUnit) {
  Operands operands(3);
  // These are 0.5, 1.5, 2.5, 2^63 - 0.5, the neighbour just above 0.5, and 0.25. The value 2.5
  // tells ties to even, which give 2, from ties away from zero, which give 3.
  std::vector<ExtendedBits> values = {{1ull << 63, bias - 1},          {0xC000000000000000u, bias},
                                      {0xA000000000000000u, bias + 1}, {~0ull, bias + 62},
                                      {0x8000000000000001u, bias - 1}, {1ull << 63, bias - 2}};
  for (std::size_t i = 0; i < randomCount(); ++i) {
    // Exponents run from bias - 70 to bias + 62, so values stay below 2^63 and the rounded result
    // fits 64 unsigned bits.
    values.push_back(nonNegative(
        operands.withExponent(bias - 70 + static_cast<std::int32_t>(operands.raw() % 133))));
  }
  for (const ExtendedBits& v : values) {
    ASSERT_EQ(SoftExtended::fromBits(v).roundedToUnsigned(),
              X87Extended::fromBits(v).roundedToUnsigned())
        << imageOf(v);
  }
}

TEST(SoftExtended, StoringAndWideningDoublesAgreeWithTheUnit) {
  Operands operands(4);
  // The first value is halfway between the largest double and 2^1024, so it overflows; the second,
  // one bit lower, rounds to the largest double, which the third is exactly.
  std::vector<ExtendedBits> values = {{0xFFFFFFFFFFFFFC00u, bias + 1023},
                                      {0xFFFFFFFFFFFFFBFFu, bias + 1023},
                                      {0xFFFFFFFFFFFFF800u, bias + 1023},
                                      {1ull << 63, bias + 1024},
                                      {0xFFFFFFFFFFFFFFFFu, bias - 1023},
                                      {0x8000000000000400u, bias - 1075},
                                      {0x8000000000000000u, bias - 1075},
                                      {0x8000000000000001u, bias - 1075},
                                      // Ties among the denormals, to the even unit below and above.
                                      {0xC000000000000000u, bias - 1074},
                                      {0xA000000000000000u, bias - 1073},
                                      {0x8000000000000800u, bias - 1023},
                                      {0x8000000000001800u, bias - 1023},
                                      {0xFFFFFFFFFFFFFFFFu, bias - 1075},
                                      {0x8000000000000000u, bias - 1076}};
  for (std::size_t i = 0; i < randomCount(); ++i)
    values.push_back(operands.next());
  for (const ExtendedBits& v : values) {
    const Outcome soft = outcomeOf([&](ArithmeticFlags& flags) {
      return doubleImage(SoftExtended::fromBits(v).toDouble(flags));
    });
    const Outcome unit = outcomeOf([&](ArithmeticFlags& flags) {
      return doubleImage(X87Extended::fromBits(v).toDouble(flags));
    });
    ASSERT_EQ(soft, unit) << imageOf(v);
    const Outcome bare = onTheUnit([&] {
      volatile long double x = nativeOf(v);
      // The store to a double is what rounds and raises the flags, so it has to happen before the
      // status word is read.
      volatile double r = static_cast<double>(x);
      return doubleImage(r);
    });
    ASSERT_EQ(unit, bare) << imageOf(v);
  }
  for (std::size_t i = 0; i < randomCount(); ++i) {
    std::uint64_t image = operands.raw();
    if (i % 4 == 0) image &= 0x800FFFFFFFFFFFFFu;  // denormals and zeros
    if (i % 4 == 1) image |= 0x7FF0000000000000u;  // infinities and NaNs
    const double value = std::bit_cast<double>(image);
    // Widening is exact, so there are no flags to compare. Images are compared because a NaN is
    // unequal to itself.
    ASSERT_EQ(imageOf(SoftExtended::fromDouble(value).bits()),
              imageOf(X87Extended::fromDouble(value).bits()))
        << std::hex << image;
    volatile double stored = value;
    volatile long double widened = stored;
    ASSERT_EQ(imageOf(X87Extended::fromDouble(value).bits()), imageOf(bitsOf(widened)))
        << std::hex << image;
    // The random shift, at most 63, spreads the integers over every bit length; unshifted draws
    // would nearly all be close to 64 bits long.
    const std::uint64_t integer = operands.raw() >> (operands.raw() % 64);
    ASSERT_EQ(imageOf(SoftExtended::fromInteger(integer).bits()),
              imageOf(X87Extended::fromInteger(integer).bits()))
        << integer;
  }
}

TEST(SoftExtended, ComparisonsAgreeWithTheUnit) {
  Operands operands(5);
  std::vector<Pair> pairs = {
      {{0, 0}, {0, 0x8000}}, {{1, 0}, {0, 0x8000}}, {{1ull << 63, 0x7FFF}, {~0ull, 0x7FFE}}};
  for (std::size_t i = 0; i < randomCount(); ++i) {
    const ExtendedBits a = operands.next();
    // Independent draws almost never coincide, so every third pair repeats its operand. That
    // exercises equality, and also a NaN compared with itself.
    pairs.push_back({a, i % 3 == 0 ? a : operands.next()});
  }
  for (const Pair& p : pairs) {
    const SoftExtended sa = SoftExtended::fromBits(p.a), sb = SoftExtended::fromBits(p.b);
    const X87Extended ua = X87Extended::fromBits(p.a), ub = X87Extended::fromBits(p.b);
    // All five relations are checked separately because with a NaN none holds, so one cannot be
    // derived by negating another.
    ASSERT_EQ(sa == sb, ua == ub) << imageOf(p.a) << " == " << imageOf(p.b);
    ASSERT_EQ(sa < sb, ua < ub) << imageOf(p.a) << " < " << imageOf(p.b);
    ASSERT_EQ(sa > sb, ua > ub) << imageOf(p.a) << " > " << imageOf(p.b);
    ASSERT_EQ(sa <= sb, ua <= ub) << imageOf(p.a) << " <= " << imageOf(p.b);
    ASSERT_EQ(sa >= sb, ua >= ub) << imageOf(p.a) << " >= " << imageOf(p.b);
    ASSERT_EQ(sa.biasedExponent(), ua.biasedExponent());
    ASSERT_EQ(sa.signBit(), ua.signBit());
    ASSERT_EQ(sa.isInfinite(), ua.isInfinite());
    ASSERT_EQ(sa.isZero(), ua.isZero());
  }
}

}  // namespace
}  // namespace max3
