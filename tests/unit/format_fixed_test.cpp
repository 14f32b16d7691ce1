#include "format_fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "decimal_digits.h"

namespace max3 {
namespace {

struct FieldCase {
  double value;
  std::int32_t width;
  std::int32_t decimals;
  const char* text;  // '.' stands for itself; blanks are written as '_' here
};

std::string withBlanksShown(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    c = c == ' ' ? '_' : c;
  return shown;
}

// The view refers to the temporary that formatFixed returns, so withBlanksShown has to copy it
// into a string before this expression ends.
std::string formatted(const FieldCase& c) {
  return withBlanksShown(formatFixed(Extended::fromDouble(c.value), c.width, c.decimals).view());
}

constexpr double largestDouble = std::numeric_limits<double>::max();

// The dialogue's 8:3 field.
const double largestBelowHalfThousandth = std::nextafter(0.0005, 0.0);
// The last double below 2^120. Its row expects fixed form and the row for 2^120 itself expects the
// exponent form, so the pair pins the switch from both sides.
const double largestBelow2To120 = std::nextafter(0x1p120, 0.0);

// The width is a minimum: 99999.9995 rounds up to 100000.000 and takes nine characters in a field
// of 8. Negative values that round to zero keep their sign, as -0.0004 does.
const FieldCase resultFieldCases[] = {
    {7.5, 8, 3, "___7.500"},
    {-2, 8, 3, "__-2.000"},
    {0.0, 8, 3, "___0.000"},
    {-0.0, 8, 3, "__-0.000"},
    {-0.0004, 8, 3, "__-0.000"},
    {0.0005, 8, 3, "___0.001"},
    {-0.0005, 8, 3, "__-0.001"},
    {largestBelowHalfThousandth, 8, 3, "___0.001"},
    {0.0015, 8, 3, "___0.002"},
    {0.0625, 8, 3, "___0.063"},
    {0.0375, 8, 3, "___0.038"},
    {1.0005, 8, 3, "___1.000"},
    {2.5e-10, 8, 3, "___0.000"},
    {4.9e-324, 8, 3, "___0.000"},
    {9.9996, 8, 3, "__10.000"},
    {12345.6789, 8, 3, "12345.679"},
    {-12345.678, 8, 3, "-12345.678"},
    {99999.9995, 8, 3, "100000.000"},
    {1e15, 8, 3, "1000000000000000.000"},
    {1e18, 8, 3, "1000000000000000000.000"},
    {1e19, 8, 3, "10000000000000000000.000"},
    {123456789012345678901234.0, 8, 3, "123456789012345685800000.000"},
    // The manual's examples: a mantissa below 10 gives 18 significant digits,
    // one of 10 or more (11.99... for 1.2e36) gives 19.
    {1e35, 8, 3, "99999999999999996900000000000000000.000"},
    {9e35, 8, 3, "899999999999999935000000000000000000.000"},
    {1.2e36, 8, 3, "1199999999999999962000000000000000000.000"},
    {largestBelow2To120, 8, 3, "1329227995784915725000000000000000000.000"},
    {0x1p120, 8, 3, "_1.3E+0036"},
    {1.19e38, 8, 3, "_1.1E+0038"},
    {largestDouble, 8, 3, "_1.8E+0308"},
    {-largestDouble, 8, 3, "-1.8E+0308"},
    {std::numeric_limits<double>::infinity(), 8, 3, "____+Inf"},
    {-std::numeric_limits<double>::infinity(), 8, 3, "____-Inf"},
    {std::numeric_limits<double>::quiet_NaN(), 8, 3, "_____Nan"},
    {-std::numeric_limits<double>::quiet_NaN(), 8, 3, "_____Nan"},
};

// With decimals below 0 the width sets the number of decimals: width 12 leaves 12 - 9 = 3, giving
// _7.500E+0000. There is at least one, so width 8 still yields ten characters, and at most 17,
// after which a wider field gets blanks. A mantissa from 10 up to 16 gives its last digit away:
// 15.96 becomes 16.0 and shows 1.6, while 12.5 shows 1.2.
const FieldCase otherFieldCases[] = {
    {7.5, 8, 0, "_______8"},
    {2.5, 0, 0, "3"},
    {7.5, 0, 3, "7.500"},
    {-7.5, -3, 2, "-7.50"},
    {123.456, 4, 1, "123.5"},
    {0.1, 0, 20, "0.10000000000000001000"},
    {7.5, 8, -1, "_7.5E+0000"},
    {7.5, 12, -1, "_7.500E+0000"},
    {-0.001234, 15, -1, "-1.234000E-0003"},
    {0.0, 8, -1, "_0.0E+0000"},
    {12.5, 8, -1, "_1.2E+0001"},
    {11.9, 8, -1, "_1.1E+0001"},
    {15.96, 8, -1, "_1.6E+0001"},
    {1e40, 20, 3, "_1.00000000000E+0040"},
    {1e300, 30, -5, "_____1.00000000000000005E+0300"},
    {7.5, 300, 3, "7.500"},  // the width is capped: checked in full below
};

// GoogleTest finds this by argument-dependent lookup and prints the case as, say, 7.5 in 8:3
// instead of dumping the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* out) {
  *out << c.value << " in " << c.width << ':' << c.decimals;
}

class ResultField : public ::testing::TestWithParam<FieldCase> {};
TEST_P(ResultField, Text) {
  EXPECT_EQ(formatted(GetParam()), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Width8Decimals3, ResultField, ::testing::ValuesIn(resultFieldCases));

class OtherField : public ::testing::TestWithParam<FieldCase> {};
TEST_P(OtherField, Text) {
  const FieldCase& c = GetParam();
  const std::string text = formatted(c);
  // The table holds only the unpadded text for such a row. For width 300 the field stops at 255
  // characters, so 7.500 must follow 255 - 5 = 250 blanks.
  if (c.width > maxFieldWidth) {
    ASSERT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 255 - std::strlen(c.text)),
              std::string(255 - std::strlen(c.text), '_'));
    EXPECT_TRUE(text.ends_with(c.text));
  } else {
    EXPECT_EQ(text, c.text);
  }
}
INSTANTIATE_TEST_SUITE_P(General, OtherField, ::testing::ValuesIn(otherFieldCases));

// The longest text is a sign, the 37 digits of a value just below 2^120, the point and 216
// decimals: 1 + 37 + 1 + 216 = 255. Raising the cap on decimals or the limit of the fixed form
// would lengthen it.
TEST(FixedField, DecimalsAreCappedAt216AndTheLongestTextIs255) {
  const std::string text =
      std::string(formatFixed(Extended::fromDouble(-largestBelow2To120), 0, 500).view());
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 39), "-1329227995784915725000000000000000000.");
  EXPECT_EQ(text.substr(39), std::string(216, '0'));
  EXPECT_EQ(std::string(formatFixed(Extended::fromDouble(7.5), 0, 300).view()),
            "7.5" + std::string(215, '0'));
}

TEST(FixedField, ExtendedValuesBeyondTheDoubleRange) {
  // All significand bits set under the highest finite exponent, about 1.19E+4932.
  const Extended largest = Extended::fromBits({0xFFFFFFFFFFFFFFFFu, 0x7FFE});
  // Mantissa 11.9: as with 1.19e38, the last shown digit is not rounded.
  EXPECT_EQ(std::string(formatFixed(largest, 8, 3).view()), " 1.1E+4932");
  // Only the lowest significand bit is set, with exponent field 0: the smallest positive value,
  // 2^-16445.
  const Extended smallestDenormal = Extended::fromBits({1, 0});
  EXPECT_EQ(std::string(formatFixed(smallestDenormal, 8, -1).view()), " 3.6E-4951");
  EXPECT_EQ(std::string(formatFixed(smallestDenormal, 8, 3).view()), "   0.000");
}

// Position 0 of the digits is the carry slot; the units digit and three decimals follow. Thus
// 00001 reads as 0.001 and 10000 as 10.000.
TEST(Digits, TwoStageRounding) {
  DigitString digits;
  // 17 decimal places of the largest double below 0.0005 give 0.00050000000000000.
  generateDigits(Extended::fromDouble(largestBelowHalfThousandth), 4, digits);
  EXPECT_EQ(std::string(digits.digit, 5), "00001");
  // A carry runs into the carry slot.
  generateDigits(Extended::fromDouble(9.9996), 4, digits);
  EXPECT_EQ(std::string(digits.digit, 5), "10000");
}

// The digit count changes only at the powers of ten, and its entry with
// the bit length: both sides of each, for 32 bits and for the wide count's
// 1 to below 2^63, against a count one division at a time.
TEST(Digits, CountsOnBothSidesOfEveryPowerOfTenAndOfTwo) {
  const auto counted = [](std::uint64_t v) {
    std::int32_t digits = 1;
    while (v >= 10) {
      v /= 10;
      ++digits;
    }
    return digits;
  };
  std::vector<std::uint64_t> values{0, UINT32_MAX};
  for (int b = 0; b < 64; ++b) {
    const std::uint64_t power = std::uint64_t{1} << b;
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  std::uint64_t power = 1;
  for (int k = 1; k <= 19; ++k) {  // 10^19 < 2^64
    power *= 10;
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  for (const std::uint64_t v : values) {
    if (v <= UINT32_MAX) {
      EXPECT_EQ(digitCount(static_cast<std::uint32_t>(v)), counted(v)) << v;
    }
    if (v >= 1 && v < std::uint64_t{1} << 63) {
      EXPECT_EQ(wideDigitCount(v), counted(v)) << v;
    }
  }
}

// The eight digits in one word, from four pairs: every value below 10^5,
// every value around each power of ten, and a spread across the rest,
// against the digits taken one division at a time (make differential
// tries every value below 10^8).
TEST(Digits, EightDigitsInOneWord) {
  const auto expected = [](std::uint32_t n) {
    std::string digits(8, '0');
    for (int i = 7; i >= 0; --i, n /= 10)
      digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
    return digits;
  };
  // Copying the word's bytes in memory order shows the leading digit must lie at the lowest
  // address, as code that stores the word straight into a text needs.
  const auto shown = [](std::uint32_t n) {
    const std::uint64_t word = eightDigits(n);
    std::string digits(8, ' ');
    std::memcpy(digits.data(), &word, sizeof word);
    return digits;
  };
  std::vector<std::uint32_t> values;
  for (std::uint32_t n = 0; n < 100'000; ++n)
    values.push_back(n);
  // Covers 90% to 110% of each power, for example 900 to 1099 around 1000, where the count of
  // leading zeros changes. The largest product, 10^7 * 11, still fits in 32 bits.
  for (std::uint32_t power = 10; power <= 10'000'000; power *= 10)
    for (std::uint32_t n = power * 9 / 10; n < power * 11 / 10 && n < 100'000'000; ++n)
      values.push_back(n);
  for (std::uint32_t n = 0; n < 100'000'000; n += 9'973)
    values.push_back(n);
  // The stride of 9,973 ends at 99,999,271, so the largest eight-digit value is added by hand.
  values.push_back(99'999'999);
  for (const std::uint32_t n : values)
    ASSERT_EQ(shown(n), expected(n)) << n;
}

TEST(Normalize, MantissaBetweenOneAndSixteen) {
  const DecimalParts parts = normalizeDecimal(Extended::fromDouble(123));
  EXPECT_EQ(parts.exponent, 1);
  EXPECT_GE(parts.mantissa, Extended::fromInteger(10));  // 12.3: the carry slot takes the 1
  EXPECT_LT(parts.mantissa, Extended::fromInteger(16));
  // Zero has no leading digit to scale by and must come back with exponent 0.
  EXPECT_EQ(normalizeDecimal(Extended()).exponent, 0);
  const DecimalParts tiny = normalizeDecimal(Extended::fromDouble(4.9e-324));
  EXPECT_EQ(tiny.exponent, -324);
  // A step of exactly 32 places: the small table ends before it.
  const DecimalParts step32 = normalizeDecimal(Extended::fromDouble(5e32));
  EXPECT_EQ(step32.exponent, 32);
  EXPECT_GE(step32.mantissa, Extended::fromInteger(4));
  EXPECT_LT(step32.mantissa, Extended::fromInteger(6));
}

// Widths and decimals over the whole 32-bit range: a width of 0 or less pads
// nothing, decimals below 0 choose the exponent form.
struct ExtremeCase {
  Extended value;
  std::int32_t width;
  std::int32_t decimals;
  std::string text;
};

class ExtremeField : public ::testing::TestWithParam<ExtremeCase> {};
TEST_P(ExtremeField, Text) {
  const ExtremeCase& c = GetParam();
  EXPECT_EQ(std::string(formatFixed(c.value, c.width, c.decimals).view()), c.text);
}
constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
// Padded texts fill exactly 255 characters: 251 blanks before -Inf, 229 before the 26 characters
// of the exponent form. 2e300 takes the exponent form although it asks for 3 decimals, because it
// lies beyond 2^120.
INSTANTIATE_TEST_SUITE_P(
    WholeRange, ExtremeField,
    ::testing::Values(
        ExtremeCase{Extended::infinity(), least, 3, "+Inf"},
        ExtremeCase{Extended::infinity().negated(), most, 3, std::string(251, ' ') + "-Inf"},
        ExtremeCase{Extended::fromDouble(7.5), least, least, " 7.5E+0000"},
        ExtremeCase{Extended::fromDouble(7.5), least, 0, "8"},
        ExtremeCase{Extended::fromDouble(-7.5), most, least,
                    std::string(229, ' ') + "-7.50000000000000000E+0000"},
        ExtremeCase{Extended::fromDouble(7.5), -1, most, "7.5" + std::string(215, '0')},
        ExtremeCase{Extended::fromDouble(2e300), least, 3, " 2.0E+0300"}));

}  // namespace
}  // namespace max3
