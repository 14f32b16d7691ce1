// The double unit's quotients and products against the extended steps they
// stand in for, bit for bit: wherever the unit's double is taken it is the
// steps' own, and where the steps' two roundings give another double the
// unit's is declined.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <random>

#include "numbers/double_unit.h"
#include "numbers/extended.h"
#include "numbers/power_tables.h"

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

// Quotients whose 64-bit rounding lands on a half-way point, so that the
// steps' double is not the unit's (found by exact search), and their
// neighbours, which are far from one.
TEST_F(DoubleUnit, AQuotientOnAHalfWayPointIsLeftToTheSteps) {
  struct Case {
    std::uint64_t w;
    std::int32_t f;
    bool declined;
  };
  for (const Case c :
       {Case{2877, 6, true}, Case{5754, 6, true}, Case{10549, 7, true}, Case{14385, 7, true},
        Case{2538327, 6, true}, Case{2876, 6, false}, Case{2878, 6, false}, Case{10548, 7, false},
        Case{625, 4, false}, Case{1, 1, false}, Case{1, 22, false}}) {
    double stored = 0;
    const bool taken = double_unit::quotient(c.w, c.f, stored);
    EXPECT_EQ(taken, !c.declined) << c.w << "e-" << c.f;
    if (taken) {
      EXPECT_EQ(bitsOf(stored), bitsOf(stepsDouble(c.w, -c.f))) << c.w << "e-" << c.f;
    }
  }
  // The unit's own quotient differs from the steps' there: the test is no
  // caution the steps could do without.
  EXPECT_NE(bitsOf(2877 / 1e6), bitsOf(stepsDouble(2877, -6)));
}

// Random quotients, about one in 2^11 near a half-way point, and some whose
// double is a power of two, where the lower half-way point is nearer.
TEST_F(DoubleUnit, EveryQuotientTakenIsTheStepsDouble) {
  std::mt19937_64 random(53);
  std::size_t declined = 0, declinedAndDiffering = 0;
  for (std::size_t i = 0; i < randomCount(); ++i) {
    const auto f = static_cast<std::int32_t>(1 + random() % 22);
    std::uint64_t w = (random() >> (random() % 64)) & (double_unit::unitIntegers - 1);
    if (i % 8 == 0) {
      // Near 5^k * 2^j, whose quotient by 10^f is near a power of two.
      const auto k = static_cast<std::int32_t>(random() % (f + 1));
      w = (double_unit::fives.power[k] << (random() % 20)) + random() % 5 - 2;
    }
    if (w == 0 || w >= double_unit::unitIntegers) continue;
    double stored = 0;
    const double expected = stepsDouble(w, -f);
    if (double_unit::quotient(w, f, stored)) {
      ASSERT_EQ(bitsOf(stored), bitsOf(expected)) << w << "e-" << f;
    } else {
      ++declined;
      if (bitsOf(stored) != bitsOf(expected)) ++declinedAndDiffering;
    }
  }
  // Declined rarely, and then for doubles that do differ.
  EXPECT_LT(declined, randomCount() / 200);
  EXPECT_GT(declinedAndDiffering, 0u);
}

// Products: exact in the steps up to w * 5^n < 2^64, and there the unit's;
// one more, and the steps round them twice.
TEST_F(DoubleUnit, AProductIsTakenWhileTheStepsHoldItExactly) {
  for (std::int32_t n = 0; n <= double_unit::largestExactPower; ++n) {
    const std::uint64_t bound = double_unit::exactProducts.bound[n];
    for (const std::uint64_t w : {std::uint64_t{1}, bound / 3, bound - 1, bound, bound + 1}) {
      if (w == 0 || w >= double_unit::unitIntegers) continue;
      double stored = 0;
      const bool taken = double_unit::scaled(w, n, stored);
      EXPECT_EQ(taken, w <= bound) << w << "e" << n;
      if (taken) {
        EXPECT_EQ(bitsOf(stored), bitsOf(stepsDouble(w, n))) << w << "e" << n;
      }
    }
  }
  double stored = 0;
  EXPECT_FALSE(double_unit::scaled(1, 23, stored));
  EXPECT_FALSE(double_unit::scaled(1, -23, stored));
  EXPECT_FALSE(double_unit::scaled(0, 1, stored));
  EXPECT_FALSE(double_unit::scaled(double_unit::unitIntegers, 1, stored));
}

}  // namespace
}  // namespace max3
