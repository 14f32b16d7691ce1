// Each fast path of reading and writing, shown to run: for every path a
// table of inputs that must take it and inputs that must fall back, each
// giving the step-by-step reference's bits and bytes. A fast path that gave
// up quietly would still give the right answer through the reference way;
// here it fails.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "double_unit.h"
#include "extended_soft.h"
#include "format_fixed.h"
#include "parse_real.h"
#include "support/exact_products.h"
#include "support/extended_image.h"
#include "support/path_counts.h"
#include "support/reference_numbers.h"

namespace max3 {
namespace {

using testing::imageOf;

using testing::PathCounts;

struct ReadCase {
  const char* token;
  NumberPath path;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << '"' << c.token << '"';
}

constexpr NumberPath readPaths[] = {
    NumberPath::readShortInIntegers,       NumberPath::readScaledInIntegers,
    NumberPath::readLongInIntegers,        NumberPath::readStepByStep,
    NumberPath::readQuotientInIntegers,  // to store only
    NumberPath::readLongQuotientInIntegers};

class ReadingPath : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingPath, IsTakenAndGivesTheReferencesBits) {
  const ReadCase& c = GetParam();
  const PathCounts counts;
  const ParseResult fast = parseReal(reinterpret_cast<const std::uint8_t*>(c.token),
                                     static_cast<std::uint32_t>(std::strlen(c.token)));
  for (const NumberPath path : readPaths)
    EXPECT_EQ(counts.taken(path), path == c.path ? 1u : 0u) << static_cast<int>(path);
  const auto steps = reference::parse<Extended>(c.token);
  EXPECT_EQ(imageOf(fast.value.bits()), imageOf(steps.value.bits()));
  EXPECT_EQ(fast.errorPosition, steps.errorPosition);
  EXPECT_EQ(fast.flags, steps.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ReadingPath,
    ::testing::Values(
        // 1 to 19 digits, a point perhaps, nothing more.
        ReadCase{"3", NumberPath::readShortInIntegers},
        ReadCase{"-7.5", NumberPath::readShortInIntegers},
        ReadCase{"+0.1", NumberPath::readShortInIntegers},
        ReadCase{".5", NumberPath::readShortInIntegers},
        ReadCase{"9999999999999999999", NumberPath::readShortInIntegers},
        ReadCase{"0.000000000000000001", NumberPath::readShortInIntegers},
        // Up to 19 digits and an exponent, or no digit at all, in the
        // normal range.
        ReadCase{"1e15", NumberPath::readScaledInIntegers},
        ReadCase{"-1.7976931348623157e308", NumberPath::readScaledInIntegers},
        ReadCase{"1e-400", NumberPath::readScaledInIntegers},
        ReadCase{"9e4931", NumberPath::readScaledInIntegers},
        ReadCase{"1e-4931", NumberPath::readScaledInIntegers},
        ReadCase{".", NumberPath::readScaledInIntegers},
        ReadCase{"-e7", NumberPath::readScaledInIntegers},
        ReadCase{"  12", NumberPath::readScaledInIntegers},
        // More than 19 digits, the point anywhere among them.
        ReadCase{"18446744073709551616", NumberPath::readLongInIntegers},
        ReadCase{"57482338707189014917", NumberPath::readLongInIntegers},
        ReadCase{"1234567890.12345678901234567890e-20", NumberPath::readLongInIntegers},
        ReadCase{"-100000000000000000000e4900", NumberPath::readLongInIntegers},
        // Step by step: a text that is no number, a value beyond the normal
        // range, a scale at its limit.
        ReadCase{"", NumberPath::readStepByStep}, ReadCase{"-", NumberPath::readStepByStep},
        ReadCase{"1e", NumberPath::readStepByStep}, ReadCase{"12x", NumberPath::readStepByStep},
        ReadCase{"123456789012345678901234x", NumberPath::readStepByStep},
        ReadCase{"1e4933", NumberPath::readStepByStep},
        ReadCase{"100000000000000000000e4913", NumberPath::readStepByStep},
        ReadCase{"1e-4940", NumberPath::readStepByStep},
        ReadCase{"123456789012345678901e-4960", NumberPath::readStepByStep},
        ReadCase{"1e5120", NumberPath::readStepByStep},
        ReadCase{"1e-99999999999999999999", NumberPath::readStepByStep}));

// A token of more than 19 digits whose exponent overflows: the full parse
// reads the exponent's digits as the fast scan does.
TEST(ReadingPath, ALongTokenBeyondTheRangeOverflows) {
  const char token[] = "100000000000000000000e4913";
  const ParseResult result =
      parseReal(reinterpret_cast<const std::uint8_t*>(token), sizeof token - 1);
  EXPECT_EQ(result.flags, overflowFlag);
  EXPECT_TRUE(result.value.isInfinite());
}

// Read to be stored, a value below 10^-330 is not computed: it stores as a
// zero whatever its digits. Read exactly, it is.
TEST(ReadingPath, AValueFarBelowTheDoublesIsAZeroOnlyWhereItIsToBeStored) {
  for (const char* token : {"1e-400", "-7.5e-350", "123456789012345678901e-352"}) {
    const auto* const text = reinterpret_cast<const std::uint8_t*>(token);
    const auto length = static_cast<std::uint32_t>(std::strlen(token));
    const PathCounts toStore;
    const StoredReading stored = parseRealToStore(text, length);
    EXPECT_EQ(toStore.taken(NumberPath::readStoredAsZero), 1u) << token;
    const PathCounts exact;
    const ParseResult read = parseReal(text, length);
    EXPECT_EQ(exact.taken(NumberPath::readStoredAsZero), 0u) << token;
    EXPECT_FALSE(read.value.isZero()) << token;
    ArithmeticFlags flags = 0;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored.value),
              std::bit_cast<std::uint64_t>(read.value.toDouble(flags)))
        << token;
    EXPECT_EQ(flags | stored.storeFlags() | stored.readFlags(), 0) << token;
  }
  const PathCounts nearer;
  static_cast<void>(parseRealToStore(reinterpret_cast<const std::uint8_t*>("1e-329"), 6));
  EXPECT_EQ(nearer.taken(NumberPath::readStoredAsZero), 0u);
}

// Read to be stored, a short token by the double unit where it gives the
// steps' double, and only there: an integer below 2^63, a product the
// steps hold exactly, a quotient of an integer below 2^53 (mended where it
// lands on a half-way point). Where the unit holds doubles wider, such a
// quotient in integers alone; and on every unit a quotient of an integer
// from 2^53 on, where its screen tells the double, and any other product
// by 10^1 .. 10^511 whose double is a normal one, in one pass, and 20
// digits at a scale of 0 from their value. The steps for the rest.
TEST(ReadingPath, ToBeStoredTheDoubleUnitOnlyWhereItGivesTheStepsDouble) {
  struct StoreCase {
    const char* token;
    bool byTheUnit;
    NumberPath steps;           // the path otherwise
    bool quotient;              // by 10^1 .. 10^22 of an integer below 2^53: in integers alone
    bool longQuotient = false;  // the same of an integer from 2^53 on, outside the band
    bool scaledUp = false;      // by 10^1 .. 10^511 to a normal double, in integers
    bool twentyDigits = false;  // 20 digits at a scale of 0, the double from their value
  };
  constexpr NumberPath longSteps = NumberPath::readLongInIntegers;
  constexpr NumberPath shortSteps = NumberPath::readShortInIntegers;
  constexpr NumberPath scaledSteps = NumberPath::readScaledInIntegers;
  const StoreCase cases[] = {
      {"3", true, shortSteps, false},
      {"-0", true, shortSteps, false},
      {"9223372036854775807", true, shortSteps, false},   // 2^63 - 1
      {"9223372036854775808", false, shortSteps, false},  // 2^63
      {"-7.5", true, shortSteps, true},
      {"0.0625", true, shortSteps, true},                // a power of two
      {"9007199254740991.5", false, shortSteps, false},  // past 2^53, on a half-way point
      {"0.12345678901234567", false, shortSteps, false, true},
      {"-9999999999999999.999", false, shortSteps, false, true},
      {"1.2345678901234567e-05", false, scaledSteps, false, true},  // 16 bytes or more
      {"  0.12345678901234567", false, scaledSteps, false, true},   // blanks first
      {"0.000", false, shortSteps, false},                          // a zero quotient
      {"0.002877", true, shortSteps, true},  // 64 bits land on a half-way point
      {"0.0014385", true, shortSteps, true},
      {"2.538327", true, shortSteps, true},
      {"1e15", true, scaledSteps, false},
      {"-2.5e-3", true, scaledSteps, true},
      {"75557863725e12", true, scaledSteps, false},  // the largest exact product by 10^12
      {"75557863726e12", false, scaledSteps, false, false, true},
      {"1e22", true, scaledSteps, false},
      {"1e23", false, scaledSteps, false, false, true},
      {"-1.7976931348623157e308", false, scaledSteps, false, false, true},  // the largest double
      {"9999999999999999999e280", false, scaledSteps, false, false, true},  // 10^24 rounded first
      {"0e300", false, scaledSteps, false},
      {"57482338707189014917", false, longSteps, false, false, false, true},
      {"-1844674407370955161.6e1", false, longSteps, false, false, false, true},
      {"98765432000000000000", false, longSteps, false, false, false, true},  // 12 zeros last
      {"83623675779371376643", false, longSteps, false},         // next to a half-way point
      {"1234567.8901234567890123e16", false, longSteps, false},  // more than 20 digits
      {"1234567.8901234567890e12", false, longSteps, false},     // at a scale of -1
      {"1234567.8901234567890e13", false, longSteps, false},     // the point among the eight

      {"1e-22", true, scaledSteps, true},
      {"1e-23", false, scaledSteps, false},
      {"2877e-6", true, scaledSteps, true},
  };
  for (const StoreCase& c : cases) {
    const auto* const text = reinterpret_cast<const std::uint8_t*>(c.token);
    const PathCounts counts;
    const StoredReading stored =
        parseRealToStore(text, static_cast<std::uint32_t>(std::strlen(c.token)));
    const bool byTheUnit = c.byTheUnit && double_unit::unitRoundsOnce;
    const bool inIntegersAlone = c.quotient && !double_unit::unitRoundsOnce;
    const NumberPath unit = c.steps == shortSteps ? NumberPath::readShortByTheDoubleUnit
                                                  : NumberPath::readScaledByTheDoubleUnit;
    EXPECT_EQ(counts.taken(unit), byTheUnit ? 1u : 0u) << c.token;
    EXPECT_EQ(counts.taken(NumberPath::readQuotientInIntegers), inIntegersAlone ? 1u : 0u)
        << c.token;
    EXPECT_EQ(counts.taken(NumberPath::readLongQuotientInIntegers), c.longQuotient ? 1u : 0u)
        << c.token;
    // A product the unit would give, where it holds doubles wider, is
    // scaled up in integers too.
    const bool product = c.byTheUnit && c.steps == scaledSteps && !c.quotient;
    const bool scaledUp = c.scaledUp || (product && !double_unit::unitRoundsOnce);
    EXPECT_EQ(counts.taken(NumberPath::readScaledUpInIntegers), scaledUp ? 1u : 0u) << c.token;
    EXPECT_EQ(counts.taken(NumberPath::readTwentyDigitsInIntegers), c.twentyDigits ? 1u : 0u)
        << c.token;
    EXPECT_EQ(
        counts.taken(c.steps),
        byTheUnit || inIntegersAlone || c.longQuotient || scaledUp || c.twentyDigits ? 0u : 1u)
        << c.token;
    const auto steps = reference::parse<Extended>(c.token);
    ArithmeticFlags flags = 0;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored.value),
              std::bit_cast<std::uint64_t>(steps.value.toDouble(flags)))
        << c.token;
    EXPECT_EQ(stored.outcome, 0u) << c.token;
  }
}

// Read to be stored where the caller's floating-point settings may be any:
// the double unit only for what it computes exactly, an integer below 2^53
// or a product below it; a quotient of such an integer by 10^1 .. 10^22 in
// integers alone, in either form, mended or not; from 2^53 on, outside
// its band; the steps for the rest.
TEST(ReadingPath, InIntegersTheDoubleUnitOnlyForExactResults) {
  struct Case {
    const char* token;
    bool byTheUnit;
    bool quotient;
    bool longQuotient = false;
  };
  for (const Case c : {Case{"3", true, false},
                       Case{"-42", true, false},
                       Case{"9007199254740991", true, false},
                       Case{"9007199254740993", false, false},
                       Case{"0", false, false},
                       Case{"1e15", true, false},
                       Case{"9e15", true, false},
                       Case{"9.5e14", true, false},
                       Case{"9007199254740993e0", false, false},
                       Case{"2.538327", false, true},
                       Case{"-0.0014385", false, true},
                       Case{"900719925474099.1", false, true},
                       Case{"900719925474099.3", false, false, true},
                       Case{"-2.5e-3", false, true},
                       Case{"1e-22", false, true},
                       Case{"1e-23", false, false},
                       Case{"0.000", false, false},
                       Case{"75557863725e12", false, false},
                       Case{"1e23", false, false},
                       Case{"9007199254740991.5", false, false},
                       Case{"-922337203685477580.7", false, false, true},
                       Case{"12345678901234567e-17", false, false, true},
                       Case{"90071992547409915e-1", false, false},
                       Case{"0.0000000000000000000000000012345678901234567", false, false}}) {
    const auto* const text = reinterpret_cast<const std::uint8_t*>(c.token);
    const auto length = static_cast<std::uint32_t>(std::strlen(c.token));
    const PathCounts counts;
    const StoredReading stored = parseRealToStoreInIntegers(text, length);
    const bool byTheUnit = c.byTheUnit && double_unit::unitRoundsOnce;
    EXPECT_EQ(counts.taken(NumberPath::readShortByTheDoubleUnit) +
                  counts.taken(NumberPath::readScaledByTheDoubleUnit),
              byTheUnit ? 1u : 0u)
        << c.token;
    EXPECT_EQ(counts.taken(NumberPath::readQuotientInIntegers), c.quotient ? 1u : 0u) << c.token;
    EXPECT_EQ(counts.taken(NumberPath::readLongQuotientInIntegers), c.longQuotient ? 1u : 0u)
        << c.token;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored.value),
              std::bit_cast<std::uint64_t>(parseRealToStore(text, length).value))
        << c.token;
  }
}

// A token of a text of many, its integer from 2^53 on: in either form,
// the long quotient where the screen tells the double, the steps in its
// band and beyond 10^22; a product in one pass; the steps' double each
// time.
TEST(ReadingPath, ATokenOfATextTakesTheLongQuotientInEitherForm) {
  struct Case {
    const char* token;
    bool longQuotient;
    bool scaledUp = false;
  };
  for (const Case c :
       {Case{"0.12345678901234567", true}, Case{"12345678901234567e-17", true},
        Case{"-9999999999999999999e-19", true}, Case{"9007199254740991.5", false},
        Case{"90071992547409915e-1", false}, Case{"12345678901234567e-23", false},
        Case{"12345678901234567e17", false, true}, Case{"-1.7976931348623157e308", false, true}}) {
    const auto* const text = reinterpret_cast<const std::uint8_t*>(c.token);
    const std::uint8_t* end = nullptr;
    const PathCounts counts;
    const StoredReading stored =
        parseRealTokenToStoreInIntegers(text, text + std::strlen(c.token), end);
    EXPECT_EQ(counts.taken(NumberPath::readLongQuotientInIntegers), c.longQuotient ? 1u : 0u)
        << c.token;
    EXPECT_EQ(counts.taken(NumberPath::readScaledUpInIntegers), c.scaledUp ? 1u : 0u) << c.token;
    const auto steps = reference::parse<Extended>(c.token);
    ArithmeticFlags flags = 0;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored.value),
              std::bit_cast<std::uint64_t>(steps.value.toDouble(flags)))
        << c.token;
  }
}

// A product by 10^n, for each n the double unit takes: at the largest w
// whose product the steps hold exactly, by the unit, and one past it, by
// the steps, each with the steps' double. A text of 16 bytes or more (the
// bounds of n = 1 to 10) is the long reader's, which scales in integers.
TEST(ReadingPath, ToBeStoredAProductByTheDoubleUnitUpToItsBound) {
  for (std::int32_t n = 1; n <= 22; ++n) {
    const std::uint64_t bound = testing::largestExactProduct(n);
    for (const std::uint64_t w : {bound, bound + 1}) {
      const std::string token = std::to_string(w) + "e" + std::to_string(n);
      const PathCounts counts;
      const StoredReading stored =
          parseRealToStore(reinterpret_cast<const std::uint8_t*>(token.data()),
                           static_cast<std::uint32_t>(token.size()));
      const bool byTheUnit = w == bound && token.size() < 16 && double_unit::unitRoundsOnce;
      EXPECT_EQ(counts.taken(NumberPath::readScaledByTheDoubleUnit), byTheUnit ? 1u : 0u) << token;
      const auto steps = reference::parse<Extended>(token.c_str());
      ArithmeticFlags flags = 0;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(stored.value),
                std::bit_cast<std::uint64_t>(steps.value.toDouble(flags)))
          << token;
    }
  }
}

// Storing to a double: a zero, and every normal value that stores silently
// in integers, beyond and below the doubles' normal exponents too; on the
// x87 build the unit only for the rest, and on the software build never.
TEST(StorePath, TheUnitOnlyForTheValuesOutsideTheNormalOnes) {
  struct StoreCase {
    ExtendedBits value;
    bool onTheUnit;
  };
  constexpr std::int32_t bias = extendedExponentBias;
  const StoreCase cases[] = {
      {{0xFFFFFFFFFFFFFBFFu, bias + 1023}, false},  // just below the overflow threshold
      {{0x8000000000000000u, bias - 1023}, false},  // a denormal double
      {{0xC000000000000000u, bias - 1329}, false},  // far below the denormals: zero
      {doubleOverflowThreshold, true},              // overflows
      {{0, 0}, false},                              // zero
      {{0, 0x8000}, false},                         // minus zero
      {{1, 0}, true},                               // an extended denormal
      {{0x8000000000000000u, 0x7FFF}, true},        // infinity
      {{0xC000000000000000u, 0x7FFF}, true},        // a NaN
  };
  for (const StoreCase& c : cases) {
    const PathCounts counts;
    ArithmeticFlags flags = 0;
    const double stored = Extended::fromBits(c.value).toDouble(flags);
    ArithmeticFlags softFlags = 0;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored),
              std::bit_cast<std::uint64_t>(SoftExtended::fromBits(c.value).toDouble(softFlags)))
        << imageOf(c.value);
    EXPECT_EQ(flags, softFlags) << imageOf(c.value);
    EXPECT_EQ(counts.taken(NumberPath::storeOnTheUnit),
              c.onTheUnit && !MAX3_SOFT_EXTENDED ? 1u : 0u)
        << imageOf(c.value);
  }
}

struct WriteCase {
  ExtendedBits value;
  std::int32_t width;
  std::int32_t decimals;
  NumberPath field;    // the one field path taken
  NumberPath decimal;  // the decimal form's, or count when there is none
};

ExtendedBits bitsOf(double value) {
  return Extended::fromDouble(value).bits();
}

void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << imageOf(c.value) << " " << c.width << ":" << c.decimals;
}

constexpr NumberPath fieldPaths[] = {
    NumberPath::fieldDirect,      NumberPath::fieldShortInRegisters,    NumberPath::fieldWideInText,
    NumberPath::fieldOfAnInteger, NumberPath::fieldExponentInRegisters, NumberPath::fieldLaidOut};

// The register forms store words in little-endian order, and past eight
// bytes build the field in a 128-bit integer; elsewhere those fields are
// laid out byte by byte, from the decimal form in integers.
constexpr bool littleEndian = std::endian::native == std::endian::little;
#if defined(__SIZEOF_INT128__)
constexpr bool twoWordFrames = littleEndian;
#else
constexpr bool twoWordFrames = false;
#endif

// An integer of up to 17 digits, from 16 on, whose decimal form is exact.
bool hasAnExactDecimalForm(ExtendedBits bits) {
  const int exponent = (bits.signExponent & 0x7FFF) - 16383;
  if (exponent < 4 || exponent > 56 || (bits.significand << (exponent + 1)) != 0) return false;
  return (bits.significand >> (63 - exponent)) < 100'000'000'000'000'000u;
}

WriteCase onThisTarget(WriteCase c, std::size_t length) {
  const bool inRegisters = c.field == NumberPath::fieldDirect ||
                           c.field == NumberPath::fieldShortInRegisters ||
                           c.field == NumberPath::fieldExponentInRegisters;
  const bool needsTwoWords = c.field == NumberPath::fieldExponentInRegisters || length > 8;
  const bool wordsAtATime =
      c.field == NumberPath::fieldWideInText || c.field == NumberPath::fieldOfAnInteger;
  const bool taken = c.field == NumberPath::fieldLaidOut || (wordsAtATime && littleEndian) ||
                     (inRegisters && (needsTwoWords ? twoWordFrames : littleEndian));
  if (taken) return c;
  // Where the register forms give way, an integer's own field takes theirs.
  if (littleEndian && c.decimals >= 1 && c.decimals <= 6 && c.width <= 32 &&
      hasAnExactDecimalForm(c.value)) {
    c.field = NumberPath::fieldOfAnInteger;
    c.decimal = NumberPath::count;
    return c;
  }
  c.field = NumberPath::fieldLaidOut;
  if (c.decimal == NumberPath::count)
    c.decimal = hasAnExactDecimalForm(c.value) ? NumberPath::decimalOfAnInteger
                                               : NumberPath::decimalInIntegers;
  return c;
}

class WritingPath : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritingPath, IsTakenAndGivesTheReferencesField) {
  const Extended value = Extended::fromBits(GetParam().value);
  const std::string expected = reference::format(value, GetParam().width, GetParam().decimals);
  const WriteCase c = onThisTarget(GetParam(), expected.size());
  const PathCounts counts;
  const ShortText text = formatFixed(value, c.width, c.decimals);
  for (const NumberPath path : fieldPaths)
    EXPECT_EQ(counts.taken(path), path == c.field ? 1u : 0u) << static_cast<int>(path);
  EXPECT_EQ(counts.taken(NumberPath::decimalInIntegers),
            c.decimal == NumberPath::decimalInIntegers ? 1u : 0u);
  EXPECT_EQ(counts.taken(NumberPath::decimalInArithmetic),
            c.decimal == NumberPath::decimalInArithmetic ? 1u : 0u);
  EXPECT_EQ(counts.taken(NumberPath::decimalOfAnInteger),
            c.decimal == NumberPath::decimalOfAnInteger ? 1u : 0u);
  EXPECT_EQ(std::string(text.view()), expected);
}

constexpr NumberPath none = NumberPath::count;

INSTANTIATE_TEST_SUITE_P(
    Fields, WritingPath,
    ::testing::Values(
        // Straight from the value: 1 to 6 decimals, at most 16 bytes and
        // eight digits, away from a half or below 10.
        WriteCase{bitsOf(7.5), 8, 3, NumberPath::fieldDirect, none},
        WriteCase{bitsOf(-0.0), 8, 3, NumberPath::fieldDirect, none},
        WriteCase{bitsOf(-12345.678), 8, 3, NumberPath::fieldDirect, none},
        WriteCase{bitsOf(99999.9994), 16, 3, NumberPath::fieldDirect, none},
        WriteCase{bitsOf(1e-30), 1, 6, NumberPath::fieldDirect, none},
        WriteCase{bitsOf(0.0625), 8, 3, NumberPath::fieldDirect, none},
        // From the decimal form, in registers: near a half from 10 on.
        WriteCase{bitsOf(12.0625), 8, 3, NumberPath::fieldShortInRegisters,
                  NumberPath::decimalInIntegers},
        WriteCase{{0x8000000000000000u, 0x0001}, 8, 3, NumberPath::fieldDirect, none},
        WriteCase{{0x0000000000000001u, 0x0000},
                  8,
                  3,
                  NumberPath::fieldShortInRegisters,
                  NumberPath::decimalInArithmetic},
        // More than eight digits, stored straight into the text.
        WriteCase{bitsOf(1234567.891), 8, 3, NumberPath::fieldWideInText,
                  NumberPath::decimalInIntegers},
        WriteCase{bitsOf(-1e35), 8, 3, NumberPath::fieldWideInText, NumberPath::decimalInIntegers},
        WriteCase{bitsOf(1e20), 32, 6, NumberPath::fieldWideInText, NumberPath::decimalInIntegers},
        // An integer from 16 to below 10^17 is written from its own digits,
        // where the direct field leaves it (more than eight digits with the
        // decimals), at 1 to 6 decimals and a width of at most 32: the
        // largest double below 10^17, a sign, blanks, the ninth digit alone.
        WriteCase{bitsOf(1e15), 8, 3, NumberPath::fieldOfAnInteger, none},
        WriteCase{bitsOf(-99999999999999984.0), 8, 6, NumberPath::fieldOfAnInteger, none},
        WriteCase{bitsOf(99999999.0), 8, 3, NumberPath::fieldOfAnInteger, none},
        WriteCase{bitsOf(99999.0), 8, 3, NumberPath::fieldDirect, none},
        WriteCase{bitsOf(100000.0), 8, 3, NumberPath::fieldOfAnInteger, none},
        WriteCase{bitsOf(16.0), 20, 6, NumberPath::fieldOfAnInteger, none},
        WriteCase{bitsOf(15.0), 20, 6, NumberPath::fieldLaidOut, NumberPath::decimalInIntegers},
        WriteCase{bitsOf(-123456789.0), 32, 3, NumberPath::fieldOfAnInteger, none},
        WriteCase{bitsOf(12345678912345678.0), 32, 6, NumberPath::fieldOfAnInteger, none},
        // 10^17 - 1, an extended value of 57 bits.
        WriteCase{{0xB1A2BC2EC4FFFF80u, 0x3FFF + 56}, 8, 3, NumberPath::fieldOfAnInteger, none},
        // Past its bounds the decimal form's: an integer of up to 17
        // digits, from 16 on, has that form exactly.
        WriteCase{bitsOf(1e15), 33, 3, NumberPath::fieldLaidOut, NumberPath::decimalOfAnInteger},
        WriteCase{bitsOf(1e15), 8, 0, NumberPath::fieldLaidOut, NumberPath::decimalOfAnInteger},
        WriteCase{bitsOf(1e15), 8, 7, NumberPath::fieldLaidOut, NumberPath::decimalOfAnInteger},
        WriteCase{bitsOf(123456789.5), 8, 3, NumberPath::fieldWideInText,
                  NumberPath::decimalInIntegers},
        WriteCase{bitsOf(1e17), 8, 3, NumberPath::fieldWideInText, NumberPath::decimalInIntegers},
        WriteCase{bitsOf(16.0), 8, 7, NumberPath::fieldLaidOut, NumberPath::decimalOfAnInteger},
        // 16,383 / 10^3 is 16 or more: the steps take one more by 10.
        WriteCase{bitsOf(16383.0), 8, 7, NumberPath::fieldLaidOut, NumberPath::decimalOfAnInteger},
        WriteCase{bitsOf(15.0), 8, 7, NumberPath::fieldLaidOut, NumberPath::decimalInIntegers},
        WriteCase{bitsOf(16.5), 8, 7, NumberPath::fieldLaidOut, NumberPath::decimalInIntegers},
        // The exponent form in registers, up to a width of 16.
        WriteCase{bitsOf(1e300), 8, 3, NumberPath::fieldExponentInRegisters,
                  NumberPath::decimalInIntegers},
        WriteCase{bitsOf(-2.5e-300), 16, -1, NumberPath::fieldExponentInRegisters,
                  NumberPath::decimalInIntegers},
        WriteCase{bitsOf(159999999.0), 16, -1, NumberPath::fieldExponentInRegisters,
                  NumberPath::decimalOfAnInteger},
        WriteCase{{0xFFFFFFFFFFFFFFFFu, 0x7FFE},
                  8,
                  3,
                  NumberPath::fieldExponentInRegisters,
                  NumberPath::decimalInIntegers},
        // Laid out byte by byte: no decimals, more than 6, a width past the
        // register forms', the infinities and NaN.
        WriteCase{bitsOf(7.5), 8, 0, NumberPath::fieldLaidOut, NumberPath::decimalInIntegers},
        WriteCase{bitsOf(7.5), 8, 7, NumberPath::fieldLaidOut, NumberPath::decimalInIntegers},
        // Nine digits from a mantissa of 10 or more: the count before the
        // carry picks the short field, which holds only eight.
        WriteCase{bitsOf(123456.789), 8, 3, NumberPath::fieldLaidOut,
                  NumberPath::decimalInIntegers},
        WriteCase{bitsOf(7.5), 40, 3, NumberPath::fieldLaidOut, NumberPath::decimalInIntegers},
        WriteCase{bitsOf(1e300), 30, -1, NumberPath::fieldLaidOut, NumberPath::decimalInIntegers},
        WriteCase{bitsOf(123456.789), 40, 3, NumberPath::fieldLaidOut,
                  NumberPath::decimalInIntegers},
        WriteCase{{0x8000000000000000u, 0x7FFF}, 8, 3, NumberPath::fieldLaidOut, none},
        WriteCase{{0xC000000000000000u, 0xFFFF}, 8, 3, NumberPath::fieldLaidOut, none}));

}  // namespace
}  // namespace max3
