// The numbers' C interface (max3/numbers.h) on its own terms: a text of
// many numbers read as max3 reads its input, a line skipped, a field in a
// buffer of any capacity, a clear code for every bad argument, and the C++
// interface over it. Its readings and fields against the reference and the
// exact model's tables are in fast_paths_test.cpp and model_tables_test.cpp.
#include "max3/numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "max3/numbers.hpp"

namespace max3 {
namespace {

using namespace std::string_literals;

std::uint64_t bitsOf(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// Each number of the text as max3_next_real and max3_next_double read it:
// status, the double, and where the cursor stands after it.
struct Step {
  int status;
  double value;
  std::size_t at;
};

std::vector<Step> stepsThrough(const std::string& text) {
  std::vector<Step> steps;
  const char* cursor = text.data();
  const char* other = text.data();
  const char* const end = text.data() + text.size();
  for (int guard = 0; guard < 100; ++guard) {
    max3_reading reading{};
    const int status = max3_next_real(&cursor, end, &reading);
    double value = -1;
    EXPECT_EQ(max3_next_double(&other, end, &value), status);
    EXPECT_EQ(bitsOf(value), bitsOf(reading.value));
    EXPECT_EQ(other, cursor);
    steps.push_back({status, reading.value, static_cast<std::size_t>(cursor - text.data())});
    if (status == MAX3_END) break;
  }
  return steps;
}

struct TextCase {
  const char* name;
  std::string text;
  std::vector<Step> steps;
};

class NextReal : public ::testing::TestWithParam<TextCase> {};

TEST_P(NextReal, ReadsTheTextAsMax3ReadsItsInput) {
  const std::vector<Step> steps = stepsThrough(GetParam().text);
  ASSERT_EQ(steps.size(), GetParam().steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].status, GetParam().steps[i].status) << i;
    EXPECT_EQ(bitsOf(steps[i].value), bitsOf(GetParam().steps[i].value)) << i;
    EXPECT_EQ(steps[i].at, GetParam().steps[i].at) << i;
  }
}

const std::string seventy(70, '7');

INSTANTIATE_TEST_SUITE_P(
    Texts, NextReal,
    ::testing::Values(
        TextCase{"TheSample",
                 "3 7.5 -2\n\n",
                 {{MAX3_OK, 3, 1}, {MAX3_OK, 7.5, 5}, {MAX3_OK, -2, 8}, {MAX3_END, 0, 10}}},
        // Every byte from 0 to 32 separates, NUL included; a line end too.
        TextCase{"EveryBlankSeparates",
                 "\t1\x00"
                 "2\f3\r\n4\x1f"
                 "5 "s,
                 {{MAX3_OK, 1, 2},
                  {MAX3_OK, 2, 4},
                  {MAX3_OK, 3, 6},
                  {MAX3_OK, 4, 9},
                  {MAX3_OK, 5, 11},
                  {MAX3_END, 0, 12}}},
        // 64 bytes make a token; the rest of the run is the next one.
        TextCase{"ARunOf70DigitsIsTwoTokens",
                 seventy,
                 {{MAX3_OK, 7.7777777777777777e63, 64}, {MAX3_OK, 777777, 70}, {MAX3_END, 0, 70}}},
        // A byte 26 ends the text for good, and stays where it is.
        TextCase{
            "Byte26EndsTheText", "1 2\x1a 3", {{MAX3_OK, 1, 1}, {MAX3_OK, 2, 3}, {MAX3_END, 0, 3}}},
        TextCase{"Byte26EndsAToken", "12\x1a", {{MAX3_OK, 12, 2}, {MAX3_END, 0, 2}}},
        // A token that is no number gives its digits so far; reading goes on.
        TextCase{"NoNumberThenANumber",
                 "12.5x 2",
                 {{MAX3_NOT_A_NUMBER, 125, 5}, {MAX3_OK, 2, 7}, {MAX3_END, 0, 7}}},
        TextCase{"ByteAbove127",
                 "\xc3\xa9 5",
                 {{MAX3_NOT_A_NUMBER, 0, 2}, {MAX3_OK, 5, 4}, {MAX3_END, 0, 4}}},
        TextCase{"TooLargeForADouble",
                 "1e400 5",
                 {{MAX3_OVERFLOW, __builtin_inf(), 5}, {MAX3_OK, 5, 7}, {MAX3_END, 0, 7}}},
        TextCase{"TooLargeForTheExtendedRange",
                 "-1e5000",
                 {{MAX3_OVERFLOW, -__builtin_inf(), 7}, {MAX3_END, 0, 7}}},
        TextCase{"Empty", "", {{MAX3_END, 0, 0}}},
        TextCase{"BlanksOnly", " \n\t", {{MAX3_END, 0, 3}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SkipLine, GoesThroughTheNextLineFeed) {
  struct Case {
    std::string text;
    int status;
    std::size_t at;
  };
  const Case cases[] = {
      {"x\ry\n5", MAX3_OK, 4},                            // a lone CR ends no line
      {"\n", MAX3_OK, 1},          {"x\r", MAX3_END, 2},  // the end of the text ends it too
      {"ab\x1a\ncd", MAX3_END, 2},                        // and the byte 26, which stays
      {"", MAX3_END, 0},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text.data();
    EXPECT_EQ(max3_skip_line(&cursor, c.text.data() + c.text.size()), c.status) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(cursor - c.text.data()), c.at) << c.text;
  }
}

// The field's bytes, then a NUL where the capacity leaves room for one; a
// capacity below the field's length writes nothing at all.
TEST(FormatFixed, WritesIntoTheCapacityGiven) {
  const std::string field = "   7.500";
  for (std::size_t capacity = 0; capacity <= 10; ++capacity) {
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    const long length = max3_format_fixed(7.5, 8, 3, buffer, capacity);
    if (capacity < field.size()) {
      EXPECT_EQ(length, MAX3_NO_ROOM) << capacity;
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(12, '#')) << capacity;
      continue;
    }
    EXPECT_EQ(length, 8) << capacity;
    const std::string after = capacity == field.size() ? "####" : std::string(1, '\0') + "###";
    EXPECT_EQ(std::string(buffer, sizeof buffer), field + after) << capacity;
  }
}

// Fields of every length up to 40, through each way a field is copied
// (one word, two, four, any length): all of its bytes, the NUL, and not a
// byte more.
TEST(FormatFixed, AFieldOfAnyLengthIsCopiedWhole) {
  struct Case {
    double value;
    std::string text;  // the field at its narrowest, 3 decimals
  };
  const Case cases[] = {
      {7.5, "7.500"},
      {-12345.678, "-12345.678"},
      {1e15, "1000000000000000.000"},
      {-1e15, "-1000000000000000.000"},
      {57482338707189014917.0, "57482338707189014500.000"},
      {-1.25e30, "-1249999999999999954000000000000.000"},
  };
  for (const Case& c : cases) {
    for (int width = 0; width <= 40; ++width) {
      const std::size_t pad =
          static_cast<std::size_t>(width) > c.text.size() ? width - c.text.size() : 0;
      const std::string field = std::string(pad, ' ') + c.text;
      char buffer[48];
      std::memset(buffer, '#', sizeof buffer);
      ASSERT_EQ(max3_format_fixed(c.value, width, 3, buffer, sizeof buffer),
                static_cast<long>(field.size()))
          << c.text << " " << width;
      EXPECT_EQ(std::string(buffer, sizeof buffer),
                field + '\0' + std::string(sizeof buffer - field.size() - 1, '#'))
          << c.text << " " << width;
    }
  }
}

TEST(FormatFixed, TheWidestFieldFitsTheCapacityNamed) {
  char buffer[MAX3_FIELD_CAPACITY];
  EXPECT_EQ(max3_format_fixed(-1.2e36, MAX3_MAX_WIDTH, MAX3_MAX_DECIMALS, buffer, sizeof buffer),
            255);
  EXPECT_EQ(buffer[255], '\0');
  EXPECT_EQ(std::string(buffer, 39), "-1199999999999999962000000000000000000.");
  EXPECT_EQ(max3_format_fixed(2.0, MAX3_MAX_WIDTH, -1, buffer, sizeof buffer), 255);
  EXPECT_EQ(std::string(buffer), std::string(229, ' ') + " 2.00000000000000000E+0000");
}

// Every bad argument has its code, and nothing is changed.
TEST(BadArguments, HaveTheirCodesAndChangeNothing) {
  max3_reading reading{};
  double value = 0;
  char buffer[MAX3_FIELD_CAPACITY] = "untouched";
  const char* text = "3 4";
  const char* cursor = text;
  const char* const end = text + 3;
  EXPECT_EQ(max3_read_real(nullptr, 1, &reading), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_read_real("3", 1, nullptr), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_read_double(nullptr, 2, &value), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_read_double("3", 1, nullptr), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_next_real(nullptr, end, &reading), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_next_real(&cursor, end, nullptr), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_next_double(&cursor, end, nullptr), MAX3_BAD_ARGUMENT);
  const char* backwards = end;
  EXPECT_EQ(max3_next_real(&backwards, text, &reading), MAX3_BAD_ARGUMENT);
  const char* none = nullptr;
  EXPECT_EQ(max3_next_real(&none, end, &reading), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_skip_line(nullptr, end), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(cursor, text);
  EXPECT_EQ(backwards, end);
  EXPECT_EQ(max3_format_fixed(1, 8, 3, nullptr, 9), MAX3_BAD_ARGUMENT);
  EXPECT_EQ(max3_format_fixed(1, -1, 3, buffer, sizeof buffer), MAX3_BAD_WIDTH);
  EXPECT_EQ(max3_format_fixed(1, 256, 3, buffer, sizeof buffer), MAX3_BAD_WIDTH);
  EXPECT_EQ(max3_format_fixed(1, 8, 217, buffer, sizeof buffer), MAX3_BAD_DECIMALS);
  EXPECT_EQ(max3_format_fixed_extended({0, 0}, 300, 3, buffer, sizeof buffer), MAX3_BAD_WIDTH);
  EXPECT_STREQ(buffer, "untouched");
  // A null text of no bytes is an empty one, and no number; so are null
  // cursors at a null end: the end of an empty text.
  EXPECT_EQ(max3_read_real(nullptr, 0, &reading), MAX3_NOT_A_NUMBER);
  EXPECT_EQ(reading.error_position, 1u);
  const char* nothing = nullptr;
  EXPECT_EQ(max3_next_real(&nothing, nullptr, &reading), MAX3_END);
  // A null buffer of no capacity has no room for any field.
  EXPECT_EQ(max3_format_fixed(1, 8, 3, nullptr, 0), MAX3_NO_ROOM);
}

// Each text in a block of exactly its length, each field in a block of
// exactly its capacity: under AddressSanitizer (the sanitize preset) a
// byte read or written past either is reported.
TEST(Bounds, NoByteIsReadPastTheLengthOrWrittenPastTheCapacity) {
  for (const std::string& token :
       {"3"s, "-7.5"s, "1234567890123456789"s, "1e400"s, "12.5x"s, "  5"s, "."s, "-"s, "1e"s,
        "0.12345678901234567890123456789"s, std::string(70, '9'), "3 7.5\x1a"s, "1\n2\r\n"s}) {
    const std::unique_ptr<char[]> text(new char[token.size()]);
    std::memcpy(text.get(), token.data(), token.size());
    const char* const end = text.get() + token.size();
    max3_reading reading{};
    double value = 0;
    max3_read_real(text.get(), token.size(), &reading);
    max3_read_double(text.get(), token.size(), &value);
    for (const char* cursor = text.get(); max3_next_real(&cursor, end, &reading) != MAX3_END;) {
    }
    for (const char* cursor = text.get(); max3_next_double(&cursor, end, &value) != MAX3_END;) {
    }
    for (const char* cursor = text.get(); max3_skip_line(&cursor, end) != MAX3_END;) {
    }
    char field[MAX3_FIELD_CAPACITY];
    const long length = max3_format_fixed(reading.value, 8, 3, field, sizeof field);
    ASSERT_GT(length, 0);
    for (const std::size_t capacity :
         {static_cast<std::size_t>(length) - 1, static_cast<std::size_t>(length)}) {
      const std::unique_ptr<char[]> exact(new char[capacity]);
      EXPECT_EQ(max3_format_fixed(reading.value, 8, 3, exact.get(), capacity),
                capacity < static_cast<std::size_t>(length) ? MAX3_NO_ROOM : length);
      EXPECT_EQ(max3_format_fixed_extended(reading.extended, 8, 3, exact.get(), capacity),
                capacity < static_cast<std::size_t>(length) ? MAX3_NO_ROOM : length);
    }
  }
}

// The reading's positions stop at 2^31: a longer text is no number, refused
// unread, whatever its bytes.
TEST(ReadReal, ATextPastItsPositionsIsRefusedUnread) {
  const char digits[] = "12345";
  max3_reading reading{};
  const std::size_t length = std::size_t{1} << 31;
  EXPECT_EQ(max3_read_real(digits, length, &reading), MAX3_NOT_A_NUMBER);
  EXPECT_EQ(reading.error_position, std::size_t{1} << 31);
  EXPECT_EQ(max3_read_real(digits, 5, &reading), MAX3_OK);
}

TEST(ReadReal, NotANumberGivesItsDigitsAndPosition) {
  max3_reading reading{};
  EXPECT_EQ(max3_read_real("  -5x", 5, &reading), MAX3_NOT_A_NUMBER);
  EXPECT_EQ(reading.value, 5.0);
  EXPECT_EQ(reading.error_position, 5u);
  EXPECT_EQ(reading.flags, 0u);
  EXPECT_EQ(max3_read_real("1e309", 5, &reading), MAX3_OVERFLOW);
  EXPECT_EQ(reading.flags, MAX3_STORE_OVERFLOW);
  EXPECT_EQ(reading.extended.sign_exponent, 0x4401);
  EXPECT_EQ(max3_read_real("1e4933", 6, &reading), MAX3_OVERFLOW);
  EXPECT_EQ(reading.flags, MAX3_READING_OVERFLOW);  // an infinity, which stores as itself
}

// An encoding the x87 unit has no value for is a NaN; a pseudo-denormal is
// the value the unit takes it for.
TEST(FormatFixedExtended, EncodingsWithoutAValue) {
  char buffer[MAX3_FIELD_CAPACITY];
  for (const max3_extended unnormal : {max3_extended{0x4000000000000000u, 0x3FFF},
                                       max3_extended{0, 0x7FFF}, max3_extended{1, 0xFFFF}}) {
    ASSERT_EQ(max3_format_fixed_extended(unnormal, 8, 3, buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "     Nan");
  }
  // 2^-16382 as a pseudo-denormal and as its normal encoding.
  char normal[MAX3_FIELD_CAPACITY];
  ASSERT_GT(
      max3_format_fixed_extended({0x8000000000000000u, 0x0000}, 20, -1, buffer, sizeof buffer), 0);
  ASSERT_GT(
      max3_format_fixed_extended({0x8000000000000000u, 0x0001}, 20, -1, normal, sizeof normal), 0);
  EXPECT_STREQ(buffer, normal);
}

TEST(Messages, AreMax3sOwnAndNeverNull) {
  EXPECT_STREQ(max3_status_message(MAX3_NOT_A_NUMBER), "Invalid numeric input");
  EXPECT_STREQ(max3_status_message(MAX3_OVERFLOW), "Floating point overflow");
  for (int status = -10; status <= 10; ++status)
    EXPECT_NE(max3_status_message(status), nullptr);
  EXPECT_STREQ(max3_numbers_version(), MAX3_PROJECT_VERSION);
}

// The C++ interface: a text view in, a value out.
TEST(CppInterface, ReadsAndWritesAsTheCInterface) {
  const numbers::Reading read = numbers::read_real("2.538327");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(bitsOf(read.value()), 0x40044E7E62DC6E2Au);
  EXPECT_EQ(numbers::format_fixed(read.value(), 8, 3).view(), "   2.538");
  EXPECT_EQ(numbers::format_fixed(read.reading.extended, 12, 6).view(), "    2.538327");
  EXPECT_FALSE(numbers::format_fixed(1.0, 300, 3).ok());
  EXPECT_EQ(numbers::format_fixed(1.0, 300, 3).length, MAX3_BAD_WIDTH);

  std::string_view text = "x 1e400 5";
  std::vector<int> statuses;
  for (numbers::Reading next = numbers::next_real(text); next.status != MAX3_END;
       next = numbers::next_real(text))
    statuses.push_back(next.status);
  EXPECT_EQ(statuses, (std::vector<int>{MAX3_NOT_A_NUMBER, MAX3_OVERFLOW, MAX3_OK}));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(numbers::status_message(MAX3_OVERFLOW), "Floating point overflow");
}

}  // namespace
}  // namespace max3
