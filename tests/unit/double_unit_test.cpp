// The double unit's quotients and products against the extended steps they
// stand in for, bit for bit: where the steps' two roundings give another
// double than the unit's one, the quotient is mended to it; a product is
// taken only where the steps hold it exactly.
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

// Quotients whose 64-bit rounding lands on a half-way point, where the
// steps' double is not the unit's own quotient (found by exact search):
// there the quotient is mended. Beside them their neighbours, far from one,
// and quotients on a power of two.
TEST_F(DoubleUnit, AQuotientOnAHalfWayPointIsTheStepsDouble) {
  struct Case {
    std::uint64_t w;
    std::int32_t f;
    bool mended;
  };
  for (const Case c :
       {Case{2877, 6, true}, Case{5754, 6, true}, Case{10549, 7, true}, Case{14385, 7, true},
        Case{2538327, 6, true}, Case{2876, 6, false}, Case{2878, 6, false}, Case{10548, 7, false},
        Case{625, 4, false}, Case{5, 1, false}, Case{1, 1, false}, Case{1, 22, false}}) {
    const double expected = stepsDouble(c.w, -c.f);
    const double unitsOwn = static_cast<double>(c.w) / double_unit::powersOfTen[c.f];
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
  EXPECT_FALSE(double_unit::scaled(0, -1, stored));
  EXPECT_FALSE(double_unit::scaled(double_unit::unitIntegers, 1, stored));
}

}  // namespace
}  // namespace max3
