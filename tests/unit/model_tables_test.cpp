// Tables of tokens and fields computed by tools/extended_model.py in exact
// rational arithmetic: the program's reader and formatter, and the
// step-by-step reference in the software arithmetic, give exactly them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "extended_soft.h"
#include "format_fixed.h"
#include "max3/numbers.h"
#include "parse_real.h"
#include "support/c_interface_outcomes.h"
#include "support/extended_image.h"
#include "support/flag_names.h"
#include "support/reference_numbers.h"

namespace max3 {
namespace {

using testing::imageOf;

using testing::failureClassFor;

// Reads one row per line, its fields parted by tabs. An empty field between two tabs is kept, but
// a tab that ends the line adds no empty field after it. A file that cannot be opened gives no
// rows at all rather than an error, so callers must check the count.
std::vector<std::vector<std::string>> table(const std::string& name) {
  std::ifstream file(std::string(MAX3_TEST_DATA) + "/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(file, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t'))
      fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// Takes an image as four hex digits, one separating character at index 4, and the significand's
// hex digits from index 5 on.
ExtendedBits bitsOf(const std::string& image) {
  return {std::stoull(image.substr(5), nullptr, 16),
          static_cast<std::uint16_t>(std::stoul(image.substr(0, 4), nullptr, 16))};
}

std::string storedOf(double value) {
  // Exactly full: 7 characters of "stored " with its blank, 16 hex digits and the closing zero
  // make 24.
  char text[24];
  std::snprintf(text, sizeof text, "stored %016llX",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return text;
}

// What a token gives: its image and outcome, in the table's words.
template <class E>
std::vector<std::string> outcomeOf(const std::string& token, E value, std::int64_t errorPosition,
                                   ArithmeticFlags flags) {
  // The first trouble met decides the row: flags of the reading hide the value altogether, an
  // error position keeps the image, and only a clean reading goes on to be stored.
  if (flags != 0) return {token, "-", failureClassFor(flags)};
  const std::vector<std::string> row{token, imageOf(value.bits()), ""};
  if (errorPosition != 0) return {row[0], row[1], "error " + std::to_string(errorPosition)};
  // Separate flags, so that a value the extended format holds but a double cannot is reported as
  // failing at the store, with its image still shown.
  ArithmeticFlags storeFlags = 0;
  const double stored = value.toDouble(storeFlags);
  if (storeFlags != 0) return {row[0], row[1], failureClassFor(storeFlags) + " at the store"};
  return {row[0], row[1], storedOf(stored)};
}

TEST(ModelTables, ReaderTokens) {
  const auto rows = table("reader_cases.txt");
  // A missing or shortened table would otherwise pass, as the loop would have little or nothing to
  // compare.
  ASSERT_GT(rows.size(), 3000u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    const std::string& token = row[0];
    const ParseResult parsed = parseReal(reinterpret_cast<const std::uint8_t*>(token.data()),
                                         static_cast<std::uint32_t>(token.size()));
    EXPECT_EQ(outcomeOf(token, parsed.value, parsed.errorPosition, parsed.flags), row);
    // The program's reading to store, and its token of a text, where the
    // token is a number.
    if (row[2].starts_with("stored")) {
      // Both of these readers go straight to a double, so they are compared with the stored bits
      // alone and not with the image.
      const auto* const text = reinterpret_cast<const std::uint8_t*>(token.data());
      const StoredReading stored = parseRealToStore(text, static_cast<std::uint32_t>(token.size()));
      EXPECT_EQ(storedOf(stored.value), row[2]) << token;
      EXPECT_EQ(stored.outcome, 0u) << token;
      // A token of a text holds no byte that ends one.
      bool aToken = !token.empty();
      for (const char c : token)
        aToken = aToken && static_cast<std::uint8_t>(c) > largestTokenEnd;
      if (aToken) {
        const std::uint8_t* end = nullptr;
        EXPECT_EQ(storedOf(parseRealTokenToStoreInIntegers(text, text + token.size(), end).value),
                  row[2])
            << token;
        // The token reader finds the end by itself; stopping at the token's last byte shows that
        // it took the whole token and did not read past it.
        EXPECT_EQ(end, text + token.size()) << token;
      }
    }
    // The same row again through the reference in software arithmetic, which puts the table, the
    // reader and the reference in agreement on value, position and flags.
    const auto steps = reference::parse<SoftExtended>(token);
    EXPECT_EQ(outcomeOf(token, steps.value, steps.errorPosition, steps.flags), row);
    EXPECT_EQ(testing::readingThroughTheInterface(token),
              testing::expectedReading(parsed.value, parsed.errorPosition, parsed.flags));
  }
}

TEST(ModelTables, FormatterFields) {
  const auto rows = table("formatter_cases.txt");
  ASSERT_GE(rows.size(), 3000u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    // The columns are the value's image, the width, the decimals and the expected field.
    const ExtendedBits bits = bitsOf(row[0]);
    const std::int32_t width = std::stoi(row[1]);
    const std::int32_t decimals = std::stoi(row[2]);
    EXPECT_EQ(std::string(formatFixed(Extended::fromBits(bits), width, decimals).view()), row[3])
        << row[0] << " " << width << ":" << decimals;
    EXPECT_EQ(reference::format(SoftExtended::fromBits(bits), width, decimals), row[3])
        << row[0] << " " << width << ":" << decimals;
    // The interface takes widths from 0 to 255 and decimals up to 216.
    std::string throughTheInterface = row[3];
    // Width is judged before decimals, so a row with both out of range, such as 300:300, expects
    // the code for the width. The two formatters above get the same row unrestricted and must
    // still give the table's field.
    if (width < 0 || width > MAX3_MAX_WIDTH) {
      throughTheInterface = "code " + std::to_string(MAX3_BAD_WIDTH);
    } else if (decimals > MAX3_MAX_DECIMALS) {
      throughTheInterface = "code " + std::to_string(MAX3_BAD_DECIMALS);
    }
    EXPECT_EQ(testing::fieldThroughTheInterface(bits, width, decimals), throughTheInterface)
        << row[0] << " " << width << ":" << decimals;
  }
}

}  // namespace
}  // namespace max3
