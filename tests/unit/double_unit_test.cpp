// The double unit's quotients and products against the extended steps they
// stand in for, bit for bit: where the steps' two roundings give another
// double than the unit's one, the quotient is mended to it; a product is
// taken only where the steps hold it exactly.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <optional>
#include <random>

#include "double_unit.h"
#include "extended.h"
#include "power_tables.h"
#include "support/exact_products.h"

namespace max3 {
namespace {

std::size_t randomCount() {
  const char* count = std::getenv("MAX3_DIFFERENTIAL_COUNT");
  return count != nullptr ? std::strtoull(count, nullptr, 10) * 10 : 200'000;
}

std::uint64_t bitsOf(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// w * 10^n in the steps, stored: the product or quotient by the table's
// power, rounded to 64 bits, then to the double.
double stepsDouble(std::uint64_t w, std::int32_t n) {
  ArithmeticFlags flags = 0;
  const Extended power = Extended::fromBits(powers::small[n < 0 ? -n : n]);
  const Extended x = Extended::fromInteger(w);
  const Extended scaled = n < 0 ? divide(x, power, flags) : multiply(x, power, flags);
  return scaled.toDouble(flags);
}

class DoubleUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!double_unit::unitRoundsOnce) GTEST_SKIP() << "this target's doubles are held wider";
  }
};

// Quotients whose 64-bit rounding lands on a half-way point, where the
// steps' double is not the unit's own quotient (found by exact search):
// there the quotient is mended. Two of them lie at the edge of the screen
// that finds such quotients beside the division: 1899106944844e-12 reads
// 0x3FC there, 250812593e-21 0x3FE. Beside them their neighbours, far from
// one, and quotients on a power of two.
TEST_F(DoubleUnit, AQuotientOnAHalfWayPointIsTheStepsDouble) {
  struct Case {
    std::uint64_t w;
    std::int32_t f;
    bool mended;
  };
  for (const Case c :
       {Case{2877, 6, true}, Case{5754, 6, true}, Case{10549, 7, true}, Case{14385, 7, true},
        Case{2538327, 6, true}, Case{1899106944844, 12, true}, Case{250812593, 21, true},
        Case{2876, 6, false}, Case{2878, 6, false}, Case{10548, 7, false}, Case{625, 4, false},
        Case{5, 1, false}, Case{1, 1, false}, Case{1, 22, false}}) {
    const double expected = stepsDouble(c.w, -c.f);
    const double unitsOwn = static_cast<double>(c.w) / double_unit::powersOfTen[c.f];
    EXPECT_EQ(bitsOf(double_unit::quotient(c.w, c.f)), bitsOf(expected)) << c.w << "e-" << c.f;
    EXPECT_EQ(bitsOf(unitsOwn) != bitsOf(expected), c.mended) << c.w << "e-" << c.f;
  }
}

#if defined(__SIZEOF_INT128__)
// D = w * 2^s - 2h * 5^f of the unit's quotient q = h * 2^e, s = 1 - e - f,
// in 128 bits: exact, as |D| <= 5^f and s < 128.
__extension__ using Wide = unsigned __int128;
std::int64_t distanceOf(std::uint64_t w, std::int32_t f) {
  const auto bits = bitsOf(static_cast<double>(w) / double_unit::powersOfTen[f]);
  const Wide h = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int s = 1 - (static_cast<int>(bits >> 52) - 1075) - f;
  Wide five = 1;
  for (std::int32_t i = 0; i < f; ++i)
    five *= 5;
  return static_cast<std::int64_t>((static_cast<Wide>(w) << s) - 2 * h * five);
}
#endif

// The mend's threshold to the unit: |D| >= 5^f (1 - 2^-11), which is never
// an integer. D is 2 mod 4 where h is odd and 0 mod 4 where it is even, so
// each row is the nearest distance of its kind on its side of the
// threshold (found by solving for D). Only an odd h is mended; one below
// the threshold is not, however near; rows for f = 7, 8 and 22 each side.
TEST_F(DoubleUnit, TheMendStartsExactlyAtItsThreshold) {
  struct Case {
    std::uint64_t w;
    std::int32_t f;
    std::int64_t distance;
    bool mended;
  };
  const Case cases[] = {
      // f = 7: 5^f (1 - 2^-11) = 78086.85
      {5368709120068838, 7, 78086, false},
      {5368709120009287, 7, -78086, false},
      {5368709120047279, 7, 78088, false},  // h even
      {5368709120030846, 7, -78088, false},
      {5368709120025720, 7, 78090, true},
      {5368709120052405, 7, -78090, true},
      // f = 8: 390434.27
      {25603, 8, -390434, false},
      {6710886400075268, 8, 390434, false},
      {6710886400362847, 8, 390436, false},  // h even
      {6710886400027778, 8, -390436, false},
      {6710886400259801, 8, 390438, true},
      {6710886400130824, 8, -390438, true},
      // f = 22: 2383021637797355.5
      {5181272073103349, 22, 2383021637797354, false},
      {6739656881974776, 22, -2383021637797354, false},
      {5635586926666411, 22, 2383021637797356, false},  // h even
      {6285342028411714, 22, -2383021637797356, false},
      {6089901780229473, 22, 2383021637797358, true},
      {5831027174848652, 22, -2383021637797358, true},
      // Mended downwards, far from the threshold; and at a large f.
      {32093, 6, -15622, true},
      {2573, 18, -3813918802682, true},
  };
  for (const Case& c : cases) {
    const double expected = stepsDouble(c.w, -c.f);
    const double unitsOwn = static_cast<double>(c.w) / double_unit::powersOfTen[c.f];
#if defined(__SIZEOF_INT128__)
    EXPECT_EQ(distanceOf(c.w, c.f), c.distance) << c.w << "e-" << c.f;
#endif
    EXPECT_EQ(bitsOf(double_unit::quotient(c.w, c.f)), bitsOf(expected)) << c.w << "e-" << c.f;
    EXPECT_EQ(bitsOf(unitsOwn) != bitsOf(expected), c.mended) << c.w << "e-" << c.f;
  }
}

// Random quotients, about one in 2^12 mended, and some near a power of two,
// where the lower half-way point is nearer.
TEST_F(DoubleUnit, EveryQuotientIsTheStepsDouble) {
  std::mt19937_64 random(53);
  std::size_t mended = 0;
  for (std::size_t i = 0; i < randomCount(); ++i) {
    const auto f = static_cast<std::int32_t>(1 + random() % 22);
    std::uint64_t w = (random() >> (random() % 64)) & (double_unit::unitIntegers - 1);
    if (i % 8 == 0) {
      // Near 5^k * 2^j, whose quotient by 10^f is near a power of two.
      const auto k = static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(f + 1));
      w = (double_unit::fives.power[k] << (random() % 20)) + random() % 5 - 2;
    }
    if (w == 0 || w >= double_unit::unitIntegers) continue;
    const double expected = stepsDouble(w, -f);
    ASSERT_EQ(bitsOf(double_unit::quotient(w, f)), bitsOf(expected)) << w << "e-" << f;
    if (bitsOf(static_cast<double>(w) / double_unit::powersOfTen[f]) != bitsOf(expected)) ++mended;
  }
  EXPECT_GT(mended, 0u);
}

// From 2^53 on, on any unit: the steps' double outside the screen's band,
// nothing inside it. X on a half-way point itself (5^f dividing w) lies in
// the band; so do a few others, about 7 in 2048, and among them are those
// where the screen alone would give another double than the steps'.
TEST(DoubleUnitFromTwoTo53, ALongQuotientIsTheStepsDoubleOutsideItsBand) {
  double stored = 0;
  EXPECT_FALSE(double_unit::longQuotientInIntegers(90071992547409915, 1, stored));  // 2^53 - 1/2
  EXPECT_FALSE(double_unit::longQuotientInIntegers(45035996273704965, 1, stored));  // 2^52 + 1/2
  // Within P's error of a half-way point, where P alone rounds the other way.
  EXPECT_FALSE(double_unit::longQuotientInIntegers(30486101895918835, 12, stored));
  EXPECT_FALSE(double_unit::longQuotientInIntegers(34000085747255072, 8, stored));
  std::mt19937_64 random(64);
  std::size_t inTheBand = 0;
  std::size_t roundedTwice = 0;
  for (std::size_t i = 0; i < randomCount(); ++i) {
    const auto f = static_cast<std::int32_t>(1 + random() % 22);
    // 54 to 64 bits, the top one set.
    const auto bits = static_cast<std::uint32_t>(54 + random() % 11);
    std::uint64_t w = (random() >> (64 - bits)) | std::uint64_t{1} << (bits - 1);
    if (i % 8 == 0) w = w / double_unit::fives.power[f] * double_unit::fives.power[f] + 1 - i % 3;
    if (w < double_unit::unitIntegers) continue;
    const double expected = stepsDouble(w, -f);
    if (!double_unit::longQuotientInIntegers(w, f, stored)) {
      ++inTheBand;
      // Where the screen alone would have given another double.
      const double_unit::QuotientScreen p = double_unit::screenOf(w, f);
      if (bitsOf(double_unit::quotientOf(double_unit::nearestSignificand(p), f, p)) !=
          bitsOf(expected))
        ++roundedTwice;
      continue;
    }
    ASSERT_EQ(bitsOf(stored), bitsOf(expected)) << w << "e-" << f;
  }
  EXPECT_GT(inTheBand, 0u);
  EXPECT_GT(roundedTwice, 0u);
}

// Products: exact in the steps up to w * 5^n < 2^64, and there the unit's;
// one more, and the steps round them twice. An integer alone (n = 0) is
// the unit's below 2^63.
TEST_F(DoubleUnit, AProductIsTakenWhileTheStepsHoldItExactly) {
  for (std::int32_t n = 1; n <= double_unit::largestExactPower; ++n) {
    const std::uint64_t bound = testing::largestExactProduct(n);
    for (const std::uint64_t w : {std::uint64_t{1}, bound / 3, bound - 1, bound, bound + 1}) {
      const std::optional<double> stored = double_unit::stored(w, n);
      const bool exact = w < double_unit::unitIntegers && testing::exactInTheSteps(w, n);
      EXPECT_EQ(stored.has_value(), exact) << w << "e" << n;
      if (stored) {
        EXPECT_EQ(bitsOf(*stored), bitsOf(stepsDouble(w, n))) << w << "e" << n;
      }
    }
  }
  for (const std::uint64_t w :
       {std::uint64_t{0}, double_unit::unitIntegers + 1, (std::uint64_t{1} << 63) - 1}) {
    const std::optional<double> stored = double_unit::stored(w, 0);
    ASSERT_TRUE(stored.has_value()) << w;
    EXPECT_EQ(bitsOf(*stored), bitsOf(stepsDouble(w, 0))) << w;
  }
  EXPECT_FALSE(double_unit::stored(std::uint64_t{1} << 63, 0));
  EXPECT_FALSE(double_unit::stored(1, 23));
  EXPECT_FALSE(double_unit::stored(1, -23));
  EXPECT_FALSE(double_unit::stored(0, -1));
  EXPECT_FALSE(double_unit::stored(0, 1));
  EXPECT_FALSE(double_unit::stored(double_unit::unitIntegers, 1));
  EXPECT_FALSE(double_unit::stored(double_unit::unitIntegers, -1));
}

}  // namespace
}  // namespace max3
