// The integer steps against the extended arithmetic they stand in for,
// bit for bit: scaling by every small power and by far ones, the digit
// step, the product by 10^17 and its integer, with operands built to land
// exactly on the half-way points of each rounding.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "integer_steps.h"
#include "power_of_ten.h"
#include "support/extended_image.h"
#include "support/path_counts.h"
#include "support/reference_numbers.h"

namespace max3 {
namespace {

using testing::imageOf;

std::size_t randomCount() {
  const char* count = std::getenv("MAX3_DIFFERENTIAL_COUNT");
  return count != nullptr ? std::strtoull(count, nullptr, 10) / 10 : 2'000;
}

Extended extendedOf(Unpacked x) {
  return Extended::fromBits(soft::packNormal(x, false));
}

// The inverse of an odd a modulo 2^64, by Newton's iteration.
std::uint64_t inverseOf(std::uint64_t a) {
  std::uint64_t inverse = a;
  for (int i = 0; i < 6; ++i)
    inverse *= 2 - a * inverse;
  return inverse;
}

// A significand whose product with `factor` (odd part `odd`, times
// 2^zeros) has exactly one half below its top 64 bits, when the product
// has `length` bits; the high bits random, the top one set.
std::uint64_t tieFor(std::uint64_t odd, int zeros, int length, std::uint64_t high) {
  const int dropped = length - 64 - zeros;  // bits below the kept ones, not known zero
  if (dropped <= 0 || dropped >= 64) return high | (std::uint64_t{1} << 63);
  const std::uint64_t mask = (std::uint64_t{1} << dropped) - 1;
  const std::uint64_t low = ((std::uint64_t{1} << (dropped - 1)) * inverseOf(odd)) & mask;
  return ((high | (std::uint64_t{1} << 63)) & ~mask) | low;
}

// Scales x in integers and, where the integers could take it, checks the
// arithmetic's bits; returns whether it could (else the arithmetic's own
// path takes the value, and nothing here is checked).
bool scaledAsTheArithmeticScales(Unpacked x, std::int32_t n) {
  Unpacked steps = x;
  ArithmeticFlags flags = 0;
  const Extended expected = scaleByPowerOfTen(extendedOf(x), n, flags);
  if (!scaleInIntegers(steps, n)) return false;
  EXPECT_EQ(flags, 0) << imageOf(soft::packNormal(x, false)) << " " << n;
  EXPECT_EQ(imageOf(soft::packNormal(steps, false)), imageOf(expected.bits()))
      << imageOf(soft::packNormal(x, false)) << " " << n;
  return true;
}

TEST(IntegerSteps, ScalingGivesTheArithmeticsBits) {
  std::mt19937_64 random(21);
  const testing::PathCounts counts;
  std::size_t ties = 0;
  for (std::int32_t n = -31; n <= 31; ++n) {
    // Products that tie at the 64th bit, for the exact powers.
    const ExtendedBits power = powers::small[n < 0 ? -n : n];
    int zeros = 0;
    while (((power.significand >> zeros) & 1) == 0)
      ++zeros;
    for (int i = 0; i < 200; ++i) {
      const int length = 127 + static_cast<int>(random() % 2);
      const std::uint64_t tie = tieFor(power.significand >> zeros, zeros, length, random());
      ties += scaledAsTheArithmeticScales({tie, static_cast<std::int32_t>(random() % 200) - 100}, n)
                  ? 1
                  : 0;
    }
  }
  // Every one of them stays in the normal range.
  EXPECT_EQ(ties, std::size_t{63 * 200});
  std::size_t near = 0;
  std::size_t far = 0;
  for (std::size_t i = 0; i < randomCount(); ++i) {
    const Unpacked x{random() | (std::uint64_t{1} << 63),
                     static_cast<std::int32_t>(random() % 32000) - 16000};
    near += scaledAsTheArithmeticScales(x, static_cast<std::int32_t>(random() % 63) - 31) ? 1 : 0;
    far +=
        scaledAsTheArithmeticScales(x, static_cast<std::int32_t>(random() % 10240) - 5120) ? 1 : 0;
  }
  // Within 31 places nearly every scale stays in range; over the whole
  // range of n a quarter leave it (measured: 100% and 75% of them are
  // taken in integers).
  EXPECT_GE(near, randomCount() * 99 / 100);
  EXPECT_GE(far, randomCount() * 70 / 100);
  // Random dividends never meet a tie of the product by the inverse.
  EXPECT_EQ(counts.taken(NumberPath::divisionDecidesATie), 0u);
  EXPECT_TRUE(scaledAsTheArithmeticScales({}, 17));
  EXPECT_TRUE(scaledAsTheArithmeticScales({}, -5119));
}

TEST(IntegerSteps, QuotientsAHairFromAHalfGiveTheArithmeticsBits) {
  // Dividends whose quotient by the rounded 10^k lies within 2^-65 of a
  // half below its 64th bit, so near that the product by the inverse
  // cannot tell the side (from 10^29 on: the division decides) or only just
  // can (10^27, 10^28).
  const struct {
    std::uint64_t significand;
    std::int32_t k;
    bool divisionDecides;
  } cases[] = {{0xD038E6F88E62B048u, 27, false},  {0x820D7ADA5AFF035Eu, 28, false},
               {0x963ABDFA31B63804u, 29, true},   {0xB07D255DFE9FA2CDu, 30, true},
               {0xC60A923CDD772880u, 31, true},   {0xAD529388DE5B8B29u, 96, true},
               {0x9C56E761D155F670u, 160, true},  {0xB69629141146C239u, 192, true},
               {0x99581A3F2D427243u, 512, true},  {0xB9A477F2C9B7869Cu, 1024, true},
               {0xBCEF83459598AA31u, 3072, true}, {0xBC1F0F9C312AF70Cu, 4096, true}};
  for (const auto& c : cases) {
    const testing::PathCounts counts;
    EXPECT_TRUE(scaledAsTheArithmeticScales({c.significand, 0}, -c.k)) << c.k;
    EXPECT_EQ(counts.taken(NumberPath::divisionDecidesATie), c.divisionDecides ? 1u : 0u) << c.k;
    EXPECT_TRUE(scaledAsTheArithmeticScales({c.significand, 0}, c.k)) << c.k;
  }
}

TEST(IntegerSteps, DigitStepsGiveTheArithmeticsBits) {
  std::mt19937_64 random(22);
  // The digit steps take over from the exact integer above this.
  constexpr std::uint64_t largestExact = (UINT64_MAX - 9) / 10;
  std::size_t checked = 0;
  for (std::size_t i = 0; i < randomCount(); ++i) {
    // Integers from just above the exact ones to 2^64, where the digit is
    // still added in full; a few binades more, where the sum rounds near a
    // half of the last place; and far above, where the digit is lost.
    Unpacked v = soft::unpackInteger(largestExact + 1 + random() % (UINT64_MAX - largestExact));
    if (i % 3 == 1)
      v = {random() | (std::uint64_t{1} << 63), 63 + static_cast<std::int32_t>(random() % 8)};
    if (i % 3 == 2)
      v = {random() | (std::uint64_t{1} << 63), 63 + static_cast<std::int32_t>(random() % 16000)};
    const auto digit = static_cast<unsigned>(random() % 10);
    ArithmeticFlags flags = 0;
    const Extended expected = extendedOf(v).timesTenPlus(digit, flags);
    Unpacked steps = v;
    if (!timesTenPlusInIntegers(steps, digit)) continue;  // the product would overflow
    ++checked;
    ASSERT_EQ(imageOf(soft::packNormal(steps, false)), imageOf(expected.bits()))
        << imageOf(soft::packNormal(v, false)) << " " << digit;
  }
  // Only products past the top of the range are left to the arithmetic,
  // and none of these reaches it (measured: all are taken in integers).
  EXPECT_GE(checked, randomCount() * 99 / 100);
}

// The sum of the digit step, where its rounding is hardest: products that
// are exact (v = K / 5 * 2^(t - 1), so 10 * v = K * 2^t) and land just
// below the top of a binade, where the sum may carry into the next, or on
// odd and even significands whose units the digit splits at a half, for
// each unit 2^t up to where the digit is lost.
TEST(IntegerSteps, DigitSumsAtTheirHardestGiveTheArithmeticsBits) {
  constexpr std::uint64_t top = UINT64_MAX;  // a multiple of 5, as each K is
  const std::uint64_t significands[] = {top,
                                        top - 5,
                                        top - 10,
                                        (std::uint64_t{1} << 63) + 2,
                                        (std::uint64_t{1} << 63) + 7,
                                        0xCCCC'CCCC'CCCC'CCCAu,
                                        0xCCCC'CCCC'CCCC'CCCFu};
  for (const std::uint64_t k : significands) {
    ASSERT_EQ(k % 5, 0u);
    for (std::int32_t t = 0; t <= 6; ++t) {
      Unpacked v = soft::unpackInteger(k / 5);
      if (t == 0) {
        // Below 2^64 the product is K itself: v = K / 10 must be whole, and
        // above the exact integers.
        if (k % 10 != 0 || k / 10 <= (UINT64_MAX - 9) / 10) continue;
        v = soft::unpackInteger(k / 10);
      } else {
        v.exponent += t - 1;
      }
      for (unsigned digit = 0; digit <= 9; ++digit) {
        ArithmeticFlags flags = 0;
        const Extended expected = extendedOf(v).timesTenPlus(digit, flags);
        Unpacked steps = v;
        ASSERT_TRUE(timesTenPlusInIntegers(steps, digit));
        EXPECT_EQ(imageOf(soft::packNormal(steps, false)), imageOf(expected.bits()))
            << std::hex << k << std::dec << " t " << t << " digit " << digit;
      }
    }
  }
}

// The arithmetic's own scaling, at each edge of the three tables, against
// the steps as the rules state them.
TEST(ScaleByPowerOfTen, AtEveryTableEdgeTakesTheTablesSteps) {
  const double values[] = {1, 7.5, 5e32, 1e-300, 1.7976931348623157e308};
  const std::int32_t edges[] = {1, 31, 32, 33, 511, 512, 513, 4095, 4096, 4097, 5119, 5120};
  for (const double value : values) {
    for (const std::int32_t edge : edges) {
      for (const std::int32_t n : {edge, -edge}) {
        const Extended x = Extended::fromDouble(value);
        ArithmeticFlags flags = 0;
        ArithmeticFlags referenceFlags = 0;
        const Extended scaled = scaleByPowerOfTen(x, n, flags);
        const Extended expected = reference::scale(x, n, referenceFlags);
        EXPECT_EQ(imageOf(scaled.bits()), imageOf(expected.bits())) << value << " " << n;
        EXPECT_EQ(flags, referenceFlags) << value << " " << n;
      }
    }
  }
}

TEST(IntegerSteps, TheSeventeenDecimalsGiveTheArithmeticsInteger) {
  std::mt19937_64 random(23);
  const ExtendedBits tenToThe17 = powers::small[17];
  const std::uint64_t odd = tenToThe17.significand >> 24;  // 5^17 << 0: its odd part
  for (std::size_t i = 0; i < randomCount(); ++i) {
    // Below 16: odd multiples of 2^-18 make the product an exact half;
    // ties at the 64th bit, random values and tiny ones besides.
    Unpacked x{random() | (std::uint64_t{1} << 63), static_cast<std::int32_t>(random() % 70) - 66};
    if (i % 4 == 0) x = soft::unpackInteger((random() % (std::uint64_t{16} << 18)) | 1);
    if (i % 4 == 0) x.exponent -= 18;
    if (i % 4 == 1) x.significand = tieFor(odd, 24, 127 + static_cast<int>(random() % 2), random());
    if (x.exponent > 3) x.exponent = 3;
    ArithmeticFlags flags = 0;
    const std::uint64_t expected =
        multiply(extendedOf(x), Extended::fromBits(tenToThe17), flags).roundedToUnsigned();
    ASSERT_EQ(roundTimesTenTo17(x), expected) << imageOf(soft::packNormal(x, false));
  }
}

// Whether w * 10^n scaled from the integer gives the steps' value, and to
// be stored in one pass their double, refused exactly where that double is
// no normal one; returns whether the pass took it.
bool scaledUpAsTheStepsStore(std::uint64_t w, std::uint32_t n) {
  ArithmeticFlags flags = 0;
  const Extended scaled =
      scaleByPowerOfTen(Extended::fromInteger(w), static_cast<std::int32_t>(n), flags);
  EXPECT_EQ(
      imageOf(soft::packNormal(integerScaledInIntegers(w, static_cast<std::int32_t>(n)), false)),
      imageOf(scaled.bits()))
      << w << "e" << n;
  const double steps = scaled.toDouble(flags);
  std::uint64_t bits = 0;
  const bool taken = scaledUpToDoubleBits(w, n, w % 2 == 0, bits);
  const std::string text = std::to_string(w) + "e" + std::to_string(n);
  EXPECT_EQ(taken, std::isnormal(steps) && flags == 0) << text;
  if (taken) {
    EXPECT_EQ(bits, std::bit_cast<std::uint64_t>(w % 2 == 0 ? -steps : steps)) << text;
  }
  return taken;
}

TEST(IntegerSteps, ScaledUpToADoubleIsTheStepsDouble) {
  // Where the double rounding differs from rounding the product once: the
  // product on a double's half-way point (4e23) or rounded to 64 bits onto
  // one, by one small power, after a product that 64 bits hold exactly, and
  // after one rounded to them; then the largest double, the two sides of
  // the overflow threshold (the far side on a half-way point, then past
  // it), and each bound of an exact first product.
  const struct {
    std::uint64_t w;
    std::uint32_t n;
  } cases[] = {{4, 23},
               {970991380, 11},
               {21520280764509, 4},
               {688, 215},
               {2492, 100},
               {84964, 228},
               {69528013412261331, 284},
               {5061409278, 155},
               {1125334870, 50},
               {17976931348623157, 292},
               {17976931348623158, 292},
               {1797693134862315807, 290},
               {1797693134862315808, 290},
               {17976931348623159, 292}};
  for (const auto& c : cases)
    scaledUpAsTheStepsStore(c.w, c.n);
  for (std::int32_t small = 0; small <= double_unit::largestExactPower; ++small) {
    const std::uint64_t bound = double_unit::exactProducts.bound[small];
    for (const std::uint64_t w : {bound, bound + 1})
      for (const std::uint32_t middle : {0u, 1u, 9u, 15u})
        if (w != 0 && (middle != 0 || small != 0))  // 5^0's bound is the largest w
          scaledUpAsTheStepsStore(w, middle * 32 + static_cast<std::uint32_t>(small));
  }
  std::mt19937_64 random(29);
  std::size_t taken = 0;
  for (std::size_t i = 0; i < randomCount() * 10; ++i) {
    const auto bits = static_cast<int>(random() % 64) + 1;
    const std::uint64_t w = (random() >> (64 - bits)) | std::uint64_t{1} << (bits - 1);
    taken += scaledUpAsTheStepsStore(w, static_cast<std::uint32_t>(random() % 511) + 1) ? 1 : 0;
  }
  // Up to 10^308 or so the double is a normal one: about three in five of n.
  EXPECT_GE(taken, randomCount() * 10 * 55 / 100);
}

// 20 digits as the steps take them: the first 19 an integer v, then d.
struct TwentyDigits {
  std::uint64_t v;
  unsigned d;
};
TwentyDigits twentyDigitsOf(const char* digits) {
  TwentyDigits value{0, static_cast<unsigned>(digits[19] - '0')};
  for (int i = 0; i < 19; ++i)
    value.v = value.v * 10 + static_cast<unsigned>(digits[i] - '0');
  return value;
}

// Whether 20 digits, stored at once from their value S = v * 10 + d, give
// the digit steps' double: v * 10, then plus d, each rounded, then stored.
// Returns whether they were taken at once.
bool twentyDigitsAsTheStepsStore(TwentyDigits digits, bool negative) {
  ArithmeticFlags flags = 0;
  const double steps =
      Extended::fromInteger(digits.v).timesTenPlus(digits.d, flags).toDouble(flags);
  Words value = multiplyWide(digits.v, 10);
  value.low += digits.d;
  value.high += value.low < digits.d ? 1 : 0;
  std::uint64_t bits = 0;
  const bool taken = twentyDigitsToDoubleBits(value, negative, bits);
  if (taken) {
    EXPECT_EQ(bits, std::bit_cast<std::uint64_t>(negative ? -steps : steps))
        << digits.v << digits.d;
  }
  return taken;
}

TEST(IntegerSteps, TwentyDigitsGiveTheStepsDouble) {
  // Where rounding the digits' value once differs from the steps, the 11
  // bits below the double's 53 at 0x3FF, 0x400 and 0x401; the edges of the
  // words and of each binade; the largest and a zero.
  for (const char* digits : {"83623675779371376643", "62818661760517787652", "85793210444592472060",
                             "22325419502720018433", "19315166955624978431", "46074399376370503681",
                             "18446744073709551615", "18446744073709551616", "18446744073709551617",
                             "36893488147419103231", "36893488147419103232", "73786976294838206463",
                             "73786976294838206464", "99999999999999999999", "10000000000000000000",
                             "00000000000000000000", "00000000000000000001"})
    for (const bool negative : {false, true})
      twentyDigitsAsTheStepsStore(twentyDigitsOf(digits), negative);
  std::mt19937_64 random(31);
  std::size_t taken = 0;
  for (std::size_t i = 0; i < randomCount() * 10; ++i) {
    const TwentyDigits digits{random() % 10'000'000'000'000'000'000u,
                              static_cast<unsigned>(random() % 10)};
    taken += twentyDigitsAsTheStepsStore(digits, i % 2 == 0) ? 1 : 0;
  }
  // Three values of t in 2048 are left to the steps.
  EXPECT_GE(taken, randomCount() * 10 * 99 / 100);
}

}  // namespace
}  // namespace max3
