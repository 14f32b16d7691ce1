// The program's reading and writing against the step-by-step reference in
// the same arithmetic, bit for bit and byte for byte, over every class of
// input that takes a path of its own: integers that fit 64 bits and those
// that do not, fractions, exponent forms, both rounding stages near their
// half-way points, denormals, overflow at the store, infinities. The count
// of random values per class comes from MAX3_DIFFERENTIAL_COUNT.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "format_fixed.h"
#include "max3/numbers.h"
#include "parse_real.h"
#include "support/c_interface_outcomes.h"
#include "support/extended_image.h"
#include "support/reference_numbers.h"

namespace max3 {
namespace {

using testing::imageOf;

std::size_t randomCount() {
  const char* count = std::getenv("MAX3_DIFFERENTIAL_COUNT");
  return count != nullptr ? std::strtoull(count, nullptr, 10) : 20'000;
}

// What the reader gives for a token: flags, then value and error position,
// then the stored double and its flags.
std::string readingOf(Extended value, std::int64_t errorPosition, ArithmeticFlags flags) {
  if (flags != 0) return "flags " + std::to_string(flags);
  std::string outcome = imageOf(value.bits()) + " at " + std::to_string(errorPosition);
  if (errorPosition != 0) return outcome;
  ArithmeticFlags storeFlags = 0;
  const double stored = value.toDouble(storeFlags);
  if (storeFlags != 0) return outcome + " store flags " + std::to_string(storeFlags);
  return outcome + " stored " + std::to_string(std::bit_cast<std::uint64_t>(stored));
}

// What a reading to store gives: no value's own bits, the store's double.
std::string storedReadingOf(double stored, std::int64_t errorPosition, ArithmeticFlags flags,
                            ArithmeticFlags storeFlags) {
  return "flags " + std::to_string(flags) + " at " + std::to_string(errorPosition) + " stored " +
         std::to_string(std::bit_cast<std::uint64_t>(stored)) + " store flags " +
         std::to_string(storeFlags);
}
std::string storedReadingOf(Extended value, std::int64_t errorPosition, ArithmeticFlags flags) {
  ArithmeticFlags storeFlags = 0;
  const double stored = value.toDouble(storeFlags);
  return storedReadingOf(stored, errorPosition, flags, storeFlags);
}

void expectSameReading(const std::string& token) {
  const auto* const text = reinterpret_cast<const std::uint8_t*>(token.data());
  const auto length = static_cast<std::uint32_t>(token.size());
  const ParseResult fast = parseReal(text, length);
  const auto steps = reference::parse<Extended>(token);
  ASSERT_EQ(readingOf(fast.value, fast.errorPosition, fast.flags),
            readingOf(steps.value, steps.errorPosition, steps.flags))
      << token;
  const StoredReading toStore = parseRealToStore(text, length);
  ASSERT_EQ(storedReadingOf(toStore.value, toStore.errorPosition(), toStore.readFlags(),
                            toStore.storeFlags()),
            storedReadingOf(steps.value, steps.errorPosition, steps.flags))
      << token;
  // Through the C interface, both ways.
  ASSERT_EQ(testing::readingThroughTheInterface(token),
            testing::expectedReading(steps.value, steps.errorPosition, steps.flags))
      << token;
}

class Tokens {
 public:
  explicit Tokens(std::uint64_t seed) : random_(seed) {}

  std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
      text += static_cast<char>('0' + random_() % 10);
    return text;
  }
  std::string sign() { return std::string(random_() % 3 == 0 ? "-" : ""); }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

  std::string integerThatFits() { return sign() + digits(1 + below(19)); }
  std::string longInteger() { return sign() + digits(20 + below(40)); }
  std::string fraction() {
    return sign() + digits(below(8)) + "." + digits(1 + below(std::size_t{24}));
  }
  // More than 19 digits, the point anywhere among them.
  std::string longFraction() {
    return sign() + digits(1 + below(30)) + "." + digits(20 + below(10));
  }
  // Zeros first, the point perhaps among them, then up to 20 digits more:
  // at most 19 of them past the zeros are still an exact integer.
  std::string zerosFirst() {
    std::string text = std::string(1 + below(25), '0') + digits(1 + below(20));
    const std::size_t point = below(text.size() + 1);
    if (point < text.size()) text.insert(point, ".");
    if (below(4) == 0) text += "e" + std::to_string(static_cast<int>(below(80)) - 40);
    return sign() + text;
  }
  std::string exponentForm() {
    const int exponent = static_cast<int>(below(700)) - 350;
    return sign() + digits(1 + below(18)) + (below(2) == 0 ? "." + digits(below(6)) : "") + "e" +
           std::to_string(exponent);
  }
  std::string nearTheEnds() {
    static const char* const exponents[] = {"e308",  "e307",  "e-308",  "e-320", "e-324",
                                            "e4932", "e4933", "e-4950", "e5119", "e-5119"};
    return sign() + digits(1 + below(3)) + "." + digits(below(17)) + exponents[below(10)];
  }
  std::string notANumber() {
    std::string text = fraction();
    text.insert(below(text.size() + 1), 1, "x.e+-,"[below(6)]);
    return text;
  }

 private:
  std::mt19937_64 random_;
};

TEST(FastPaths, ReadingGivesTheReferencesBits) {
  Tokens tokens(15);
  for (const char* fixed : {"0", "-0", "18446744073709551615", "18446744073709551616",
                            "1844674407370955161", "9999999999999999999", "0.1", "1e5120",
                            "1e-5120", "4.9406564584124654e-324", "1.7976931348623159e308",
                            // Long texts, scanned eight bytes a step: the point, a blank, an
                            // exponent or a byte that is no digit at and within a step's bytes.
                            "12345678.12345678", "1234567.812345678", "   1234567890123456",
                            "1234567890123456e-5", "12345678901234x6", "-.12345678901234567",
                            // About the bound below which a value read to be stored is a zero.
                            "1e-400", "-1e-331", "99e-332", "1e-330", "9999999999999999999e-349",
                            "123456789012345678901e-351", "2.4703282292062328e-324",
                            "-2.4703282292062327e-324", "1e-329x"})
    expectSameReading(fixed);
  for (std::size_t i = 0; i < randomCount(); ++i) {
    expectSameReading(tokens.integerThatFits());
    expectSameReading(tokens.longInteger());
    expectSameReading(tokens.fraction());
    expectSameReading(tokens.longFraction());
    expectSameReading(tokens.zerosFirst());
    expectSameReading(tokens.exponentForm());
    expectSameReading(tokens.nearTheEnds());
    expectSameReading(tokens.notANumber());
  }
}

void expectSameField(Extended value, std::int32_t width, std::int32_t decimals) {
  const std::string expected = reference::format(value, width, decimals);
  ASSERT_EQ(std::string(formatFixed(value, width, decimals).view()), expected)
      << imageOf(value.bits()) << " " << width << ":" << decimals;
  ASSERT_EQ(testing::fieldThroughTheInterface(value.bits(), width, decimals), expected)
      << imageOf(value.bits()) << " " << width << ":" << decimals;
}

// A stored double's field, from its extended value and from the double.
void expectSameFields(double value, std::int32_t width, std::int32_t decimals) {
  const Extended x = Extended::fromDouble(value);
  expectSameField(x, width, decimals);
  const std::string expected = reference::format(x, width, decimals);
  ASSERT_EQ(std::string(formatFixed(value, width, decimals).view()), expected)
      << imageOf(x.bits()) << " as a double " << width << ":" << decimals;
  ASSERT_EQ(testing::fieldThroughTheInterface(value, width, decimals), expected)
      << imageOf(x.bits()) << " as a double " << width << ":" << decimals;
}

TEST(FastPaths, WritingGivesTheReferencesField) {
  std::mt19937_64 random(16);
  const auto below = [&random](std::uint64_t n) { return random() % n; };
  std::uniform_real_distribution<double> unit(0, 1);
  for (std::size_t i = 0; i < randomCount(); ++i) {
    // Doubles of every size, and values a hair either side of the two
    // rounding points: the 17th decimal of the mantissa and the field's last.
    const double anyDouble = std::bit_cast<double>(random());
    const double field = std::ldexp(unit(random), static_cast<int>(below(130)) - 10);
    const double halfway = (static_cast<double>(below(2'000'000)) + 0.5) / 1000.0;
    const double nearHalf = std::nextafter(halfway, below(2) == 0 ? 0.0 : 1e9);
    // The same at 1 to 6 decimals, and odd multiples of 2^-18, whose
    // product by 10^17 is an exact half.
    const auto decimals = static_cast<std::int32_t>(1 + below(6));
    const double scale = std::pow(10.0, decimals);
    const double otherHalf = (static_cast<double>(below(20'000'000)) + 0.5) / scale;
    const double nearOtherHalf = std::nextafter(otherHalf, below(2) == 0 ? 0.0 : 1e9);
    const double seventeenthHalf = std::ldexp(static_cast<double>(2 * below(1u << 21) + 1), -18);
    // Odd multiples of 2^-(decimals + 1) below 10: exactly on a half at the
    // field's last decimal, at 3 decimals and at the drawn ones.
    const double exactHalf = std::ldexp(static_cast<double>(2 * below(10u << 3) + 1), -4);
    const double otherExactHalf =
        std::ldexp(static_cast<double>(2 * below(10u << static_cast<unsigned>(decimals)) + 1),
                   -(decimals + 1));
    for (const double value :
         {anyDouble, field, halfway, nearHalf, -nearHalf, seventeenthHalf, exactHalf, -exactHalf}) {
      if (std::isnan(value)) continue;
      expectSameFields(value, 8, 3);
      expectSameFields(value, static_cast<std::int32_t>(below(30)),
                       static_cast<std::int32_t>(below(25)) - 2);
    }
    for (const double value :
         {otherHalf, nearOtherHalf, -nearOtherHalf, seventeenthHalf, otherExactHalf})
      expectSameFields(value, static_cast<std::int32_t>(below(17)), decimals);
    // Integers of 8 to 18 digits, and extended ones of up to 64 bits.
    const std::uint64_t digits = 8 + below(11);
    std::uint64_t lowest = 1;
    for (std::uint64_t d = 1; d < digits; ++d)
      lowest *= 10;
    const std::uint64_t integer = lowest + below(9 * lowest);
    const double integral = static_cast<double>(integer) * (below(2) == 0 ? 1 : -1);
    expectSameFields(integral, 8, 3);
    expectSameFields(integral, static_cast<std::int32_t>(below(40)), decimals);
    const int shift = static_cast<int>(below(38));
    expectSameField(Extended::fromBits({(random() | 1ull << 63) >> shift << shift,
                                        static_cast<std::uint16_t>(0x3FFF + 63 - shift)}),
                    static_cast<std::int32_t>(below(34)), decimals);
    // Extended values beyond the doubles, and denormals.
    const ExtendedBits bits{random() | (1ull << 63), static_cast<std::uint16_t>(1 + below(0x7FFE))};
    expectSameField(Extended::fromBits(bits), 8, 3);
    expectSameField(Extended::fromBits({random() >> below(64), 0}), 12,
                    static_cast<std::int32_t>(below(20)));
  }
  expectSameField(Extended::infinity(), 8, 3);
  expectSameField(Extended::infinity().negated(), 8, 3);
  // A double that is no normal one, from the double as from its extended value.
  for (const double value :
       {0.0, -0.0, 4.9406564584124654e-324, -2.2250738585072009e-308,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(std::string(formatFixed(value, 8, 3).view()),
              std::string(formatFixed(Extended::fromDouble(value), 8, 3).view()))
        << value;
}

}  // namespace
}  // namespace max3
