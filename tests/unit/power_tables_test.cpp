// Every power of ten in the tables against exact integer arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "extended.h"
#include "power_tables.h"

namespace max3 {
namespace {

// 10^k exactly, as 32-bit limbs, least significant first.
std::vector<std::uint32_t> powerOfTen(int k) {
  std::vector<std::uint32_t> limbs{1};
  for (int i = 0; i < k; ++i) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  return limbs;
}

bool bitAt(const std::vector<std::uint32_t>& limbs, std::size_t bit) {
  return ((limbs[bit / 32] >> (bit % 32)) & 1) != 0;
}

// The nearest extended value, ties to even.
ExtendedBits nearestExtended(const std::vector<std::uint32_t>& limbs) {
  std::size_t length = limbs.size() * 32;
  while (!bitAt(limbs, length - 1))
    --length;
  std::uint64_t significand = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    significand <<= 1;
    if (length >= 1 + i && bitAt(limbs, length - 1 - i)) significand |= 1;
  }
  std::size_t exponent = length - 1;
  if (length > 64) {
    const std::size_t dropped = length - 64;
    const bool half = bitAt(limbs, dropped - 1);
    bool belowHalf = false;
    for (std::size_t bit = 0; bit + 1 < dropped; ++bit)
      belowHalf |= bitAt(limbs, bit);
    if (half && (belowHalf || (significand & 1) != 0)) {
      ++significand;
      if (significand == 0) {
        significand = 0x8000000000000000u;
        ++exponent;
      }
    }
  }
  return {significand, static_cast<std::uint16_t>(16383 + exponent)};
}

void expectTable(const ExtendedBits* table, int count, int step, int first) {
  for (int j = first; j < count; ++j) {
    const ExtendedBits expected = nearestExtended(powerOfTen(j * step));
    EXPECT_EQ(table[j].significand, expected.significand) << "10^" << j * step;
    EXPECT_EQ(table[j].signExponent, expected.signExponent) << "10^" << j * step;
  }
}

TEST(PowerTables, SmallPowersAreExactUpTo27AndRoundedOnceAbove) {
  expectTable(powers::small, 32, 1, 0);
}

TEST(PowerTables, MiddlePowers) {
  expectTable(powers::middle, 16, 32, 1);
}

TEST(PowerTables, LargePowers) {
  expectTable(powers::large, 10, 512, 1);
}

// ceil(2^191 / d) for a significand d of 2^63 or more, high word first, by
// long division one bit at a time: the remainder stays below d, and a
// carry out of its doubling is one more multiple of d.
Words inverseOf(std::uint64_t d) {
  Words quotient{0, 0};
  std::uint64_t remainder = 0;
  for (int bit = 191; bit >= 0; --bit) {
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | (bit == 191 ? 1u : 0u);
    quotient.high = (quotient.high << 1) | (quotient.low >> 63);
    quotient.low <<= 1;
    if (carry || remainder >= d) {
      remainder -= d;
      quotient.low |= 1;
    }
  }
  if (remainder != 0 && ++quotient.low == 0) ++quotient.high;
  return quotient;
}

void expectInverses(const ExtendedBits* table, const Words* inverses, int count, int step) {
  for (int j = 1; j < count; ++j) {
    const Words expected = inverseOf(table[j].significand);
    EXPECT_EQ(inverses[j].high, expected.high) << "10^" << j * step;
    EXPECT_EQ(inverses[j].low, expected.low) << "10^" << j * step;
  }
}

TEST(PowerTables, TheInversesAreTheSignificandsInvertedTo128BitsRoundedUp) {
  // 2^191 / 2^63 = 2^128 would need a 129th bit: 10^0 has no inverse.
  EXPECT_EQ(inverseOf(0xA000000000000000u).high, 0xCCCCCCCCCCCCCCCCu);  // 2^191 / (5 * 2^61)
  expectInverses(powers::small, powers::smallInverse, 32, 1);
  expectInverses(powers::middle, powers::middleInverse, 16, 32);
  expectInverses(powers::large, powers::largeInverse, 10, 512);
}

}  // namespace
}  // namespace max3
