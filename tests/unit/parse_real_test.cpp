#include "parse_real.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/mman.h>
#endif

#include <bit>
#include <cstring>
#include <random>
#include <string>

#include "support/path_counts.h"
#include "token_scan.h"

namespace max3 {
namespace {

ParseResult parse(const std::string& text) {
  return parseReal(reinterpret_cast<const std::uint8_t*>(text.data()),
                   static_cast<std::uint32_t>(text.size()));
}

// Doubles are compared by their bits because 0.0 == -0.0 holds, and the table tells the stored
// value of "-0" from that of ".".
std::uint64_t doubleBits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// The value stored as a double, and the flags of the store.
double stored(Extended value, ArithmeticFlags* flags = nullptr) {
  ArithmeticFlags met = 0;
  const double result = value.toDouble(met);
  if (flags != nullptr) *flags = met;
  return result;
}

ArithmeticFlags storeFlags(Extended value) {
  ArithmeticFlags flags = 0;
  stored(value, &flags);
  return flags;
}

// Eight bytes as a word of digits, or not, as the bytes one by one say.
void expectEightDigitsAsBytes(const std::uint8_t (&bytes)[8]) {
  bool allDigits = true;
  std::uint64_t expected = 0;
  for (const std::uint8_t byte : bytes) {
    allDigits = allDigits && byte >= '0' && byte <= '9';
    expected = expected * 10 + static_cast<std::uint8_t>(byte - '0');
  }
  std::uint64_t value = 0;
  const std::string shown(reinterpret_cast<const char*>(bytes), 8);
  ASSERT_EQ(eightDigitsAt(bytes, value), allDigits) << ::testing::PrintToString(shown);
  if (allDigits) {
    EXPECT_EQ(value, expected) << shown;
  }
}

// Every byte value in every place of a word of digits, then words of bytes
// drawn from each side of the digits' edges and of the borrows' and
// carries' (0x2F, 0x3A, 0xAF to 0xBA, 0xFF), several not digits at once.
TEST(EightDigits, AWordIsTakenOnlyWhereEveryByteIsADigit) {
  for (int place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::uint8_t bytes[8] = {'3', '1', '4', '1', '5', '9', '2', '6'};
      bytes[place] = static_cast<std::uint8_t>(byte);
      expectEightDigitsAsBytes(bytes);
    }
  }
  const std::uint8_t edges[] = {0x00, 0x2F, 0x30, 0x35, 0x39, 0x3A, 0x7F, 0x80,
                                0xA9, 0xAF, 0xB0, 0xB9, 0xBA, 0xC6, 0xFF};
  std::mt19937_64 random(37);
  for (int i = 0; i < 200'000; ++i) {
    std::uint8_t bytes[8];
    for (std::uint8_t& byte : bytes)
      byte = random() % 4 != 0 ? static_cast<std::uint8_t>('0' + random() % 10)
                               : edges[random() % std::size(edges)];
    expectEightDigitsAsBytes(bytes);
  }
}

// The sign is bit 15 and the exponent the 15 bits below it, all set for an infinity, so the two
// differ only by 0x8000.
constexpr std::uint16_t positiveInfinity = 0x7FFF;
constexpr std::uint16_t negativeInfinity = 0xFFFF;
constexpr std::uint64_t infinitySignificand = 0x8000000000000000u;

// The value is checked for a token that is no number too, and there it is the digits' plain
// integer, with neither point, sign nor exponent applied: "12.5x" gives 125, "-5x" gives 5 and
// "1e5.5" gives 1. A token that ends too early has its error one past its last character, as "1e"
// has at 3.
struct TokenCase {
  const char* token;
  ExtendedBits value;
  std::int32_t errorPosition;
  std::uint64_t stored;  // the double's bits; ignored for a token that is no number
};

// Values were worked out by an exact rational model of the digit steps and
// the table roundings.
const TokenCase tokenCases[] = {
    {"3", {0xC000000000000000u, 0x4000}, 0, 0x4008000000000000u},
    {"-2", {0x8000000000000000u, 0xC000}, 0, 0xC000000000000000u},
    {"7.5", {0xF000000000000000u, 0x4001}, 0, 0x401E000000000000u},
    {"+.5", {0x8000000000000000u, 0x3FFE}, 0, 0x3FE0000000000000u},
    {"5.", {0xA000000000000000u, 0x4001}, 0, 0x4014000000000000u},
    {".", {0, 0}, 0, 0},
    {"-.", {0, 0x8000}, 0, 0x8000000000000000u},
    {"e5", {0, 0}, 0, 0},
    {"-0", {0, 0x8000}, 0, 0x8000000000000000u},
    {"1E5", {0xC350000000000000u, 0x400F}, 0, 0x40F86A0000000000u},
    {"1e007", {0x9896800000000000u, 0x4016}, 0, 0x416312D000000000u},
    {"1e-0", {0x8000000000000000u, 0x3FFF}, 0, 0x3FF0000000000000u},
    {"00012", {0xC000000000000000u, 0x4002}, 0, 0x4028000000000000u},
    {"0.1", {0xCCCCCCCCCCCCCCCDu, 0x3FFB}, 0, 0x3FB999999999999Au},
    // The double nearest to 2.538327 is ...E2B; two roundings give ...E2A.
    {"2.538327", {0xA273F316E3715400u, 0x4000}, 0, 0x40044E7E62DC6E2Au},
    // 57482338707189014920: the digit steps round, unlike one rounding of the integer.
    {"57482338707189014917", {0xC76E929FFB2C0862u, 0x4040}, 0, 0x4408EDD253FF6581u},
    {"1.7976931348623158e308", {0xFFFFFFFFFFFFFBAEu, 0x43FE}, 0, 0x7FEFFFFFFFFFFFFFu},
    {"1e5120", {infinitySignificand, positiveInfinity}, 0, 0x7FF0000000000000u},
    {"0e5120", {infinitySignificand, positiveInfinity}, 0, 0x7FF0000000000000u},
    {"-0e5120", {infinitySignificand, negativeInfinity}, 0, 0xFFF0000000000000u},
    {"-1e5120", {infinitySignificand, negativeInfinity}, 0, 0xFFF0000000000000u},
    {"1e-400", {0x95FE7E07C91EFAFAu, 0x3ACE}, 0, 0},
    {"-1e-400", {0x95FE7E07C91EFAFAu, 0xBACE}, 0, 0x8000000000000000u},
    {"-1e-5120", {0, 0x8000}, 0, 0x8000000000000000u},
    {"5e-324", {0x818995CE7AA0E1B2u, 0x3BCD}, 0, 1},
    {"abc", {0, 0}, 1, 0},
    {"$10", {0, 0}, 1, 0},
    {"INF", {0, 0}, 1, 0},
    {"NaN", {0, 0}, 1, 0},
    {"0x10", {0, 0}, 2, 0},
    {"+", {0, 0}, 2, 0},
    {"-", {0, 0}, 2, 0},
    {"--5", {0, 0}, 2, 0},
    {"12.5x", {0xFA00000000000000u, 0x4005}, 5, 0},
    {"-5x", {0xA000000000000000u, 0x4001}, 3, 0},
    {"1,5", {0x8000000000000000u, 0x3FFF}, 2, 0},
    {"1.2.3", {0xC000000000000000u, 0x4002}, 4, 0},
    {"1e", {0x8000000000000000u, 0x3FFF}, 3, 0},
    {"1e+", {0x8000000000000000u, 0x3FFF}, 4, 0},
    {"1e5.5", {0x8000000000000000u, 0x3FFF}, 4, 0},
    {"E", {0, 0}, 2, 0},
};

void PrintTo(const TokenCase& c, std::ostream* out) {
  *out << '"' << c.token << '"';
}

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, ValueErrorPositionAndStoredDouble) {
  const TokenCase& c = GetParam();
  const ParseResult result = parse(c.token);
  EXPECT_EQ(result.errorPosition, c.errorPosition);
  const ExtendedBits bits = result.value.bits();
  EXPECT_EQ(bits.significand, c.value.significand) << std::hex << bits.significand;
  EXPECT_EQ(bits.signExponent, c.value.signExponent) << std::hex << bits.signExponent;
  // This holds for each row, even "1e5120", which reads as an infinity without a flag, whereas
  // "1e4933" below reports an overflow.
  EXPECT_EQ(result.flags, 0);
  if (c.errorPosition == 0) {
    EXPECT_EQ(doubleBits(stored(result.value)), c.stored);
    // Storing is silent for the infinities, and also for "1e-400", which becomes a zero without
    // any underflow being reported.
    EXPECT_EQ(storeFlags(result.value), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, TokenTable, ::testing::ValuesIn(tokenCases));

class TooLarge : public ::testing::TestWithParam<const char*> {};

// These tokens fit the extended range but not a double's, so the overflow appears only at the
// store. The first differs by one in its last digit from the table's "1.7976931348623158e308",
// which still stores as the largest double.
TEST_P(TooLarge, ForADoubleOverflowsAtTheStore) {
  const ParseResult result = parse(GetParam());
  ASSERT_EQ(result.errorPosition, 0);
  EXPECT_EQ(storeFlags(result.value), overflowFlag);
  EXPECT_EQ(storeFlags(result.value.negated()), overflowFlag);
}

INSTANTIATE_TEST_SUITE_P(Tokens, TooLarge,
                         ::testing::Values("1.7976931348623159e308", "1e309", "1e4932"));

// The doubles' last binade, from 2^1023, up to and past the overflow
// threshold 2^1024 - 2^970, of either sign: the ties round to even, and
// only the threshold's tie overflows.
TEST(Store, TheLastBinadeRoundsToEvenUpToTheOverflowThreshold) {
  struct LastBinadeCase {
    std::uint64_t significand;
    std::uint64_t stored;  // the magnitude's double, or 0 where the store overflows
  };
  const LastBinadeCase cases[] = {
      {0x8000000000000000u, 0x7FE0000000000000u},  // 2^1023
      {0x8000000000000400u, 0x7FE0000000000000u},  // a tie, to the even below
      {0x8000000000000C00u, 0x7FE0000000000002u},  // a tie, to the even above
      {0x80000000000007FFu, 0x7FE0000000000001u},  // past the half: up
      {0xFFFFFFFFFFFFFBFFu, 0x7FEFFFFFFFFFFFFFu},  // the largest below the threshold
      {0xFFFFFFFFFFFFFC00u, 0},                    // the threshold, a tie to 2^1024
      {0xFFFFFFFFFFFFFFFFu, 0},
  };
  for (const LastBinadeCase& c : cases) {
    for (const std::uint16_t sign : {0, 0x8000}) {
      const Extended value =
          Extended::fromBits({c.significand, static_cast<std::uint16_t>(sign | 0x43FE)});
      if (c.stored == 0) {
        EXPECT_EQ(storeFlags(value), overflowFlag) << std::hex << c.significand;
        continue;
      }
      EXPECT_EQ(doubleBits(stored(value)), c.stored | (sign != 0 ? 1ull << 63 : 0))
          << std::hex << c.significand;
      EXPECT_EQ(storeFlags(value), 0);
    }
  }
}

TEST(Parse, BeyondTheExtendedRangeOverflows) {
  EXPECT_EQ(parse("1e4933").flags, overflowFlag);
  EXPECT_EQ(parse("-1e4933").flags, overflowFlag);
  EXPECT_EQ(parse("1e4932").flags, 0);
}

TEST(Parse, HugeExponentsSaturate) {
  // Twenty nines do not fit even in 64 bits, so an exponent that wrapped round could come out as
  // an ordinary scale and give a finite, wrong value.
  EXPECT_TRUE(parse("1e99999999999999999999").value.isInfinite());
  EXPECT_TRUE(parse("1e-99999999999999999999").value.isZero());
  EXPECT_EQ(parse("1e-99999999999999999999").errorPosition, 0);
}

// Positions and digit counts are 32-bit: a longer text is refused where
// they end, without a byte of it read (the mapping is never touched).
TEST(Parse, ATextLongerThan2To31BytesIsNoNumber) {
#if defined(_WIN32)
  // No 32-bit process has room for such a text; the bytes are never read.
  const std::uint8_t text[16] = {};
#else
  const std::size_t length = std::size_t{1} << 32;
  // With PROT_NONE any access to the text faults, so reading a single byte would crash the test
  // rather than go unnoticed. MAP_NORESERVE lets 4 GiB be mapped without swap space set aside for
  // it.
  void* mapped =
      mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  const auto* text = static_cast<const std::uint8_t*>(mapped);
#endif
  for (const std::uint32_t size : {maxTextLength + 1, 0xFFFFFFFFu}) {
    const testing::PathCounts counts;
    const ParseResult refused = parseReal(text, size);
    // Both sizes give the same position, so it marks the limit and not the text's length. As 2^31
    // does not fit in a signed 32-bit integer, the expected value is built in 64 bits.
    EXPECT_EQ(refused.errorPosition, std::int64_t{1} << 31);
    EXPECT_TRUE(refused.value.isZero());
    // The counts show that the text was turned away before any parsing, not parsed step by step
    // and then rejected.
    EXPECT_EQ(counts.taken(NumberPath::readRefusedUnread), 1u);
    EXPECT_EQ(counts.taken(NumberPath::readStepByStep), 0u);
  }
#if !defined(_WIN32)
  munmap(mapped, length);
#endif
}

}  // namespace
}  // namespace max3
