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

#include "channel/extended_soft.h"
#include "channel/fixed_writer.h"
#include "channel/real_reader.h"
#include "support/failures.h"
#include "support/reference_numbers.h"

namespace max3 {
namespace {

using testing::raisedBy;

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

std::string imageOf(ExtendedBits bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%04X:%016llX", bits.signExponent,
                static_cast<unsigned long long>(bits.significand));
  return text;
}

ExtendedBits bitsOf(const std::string& image) {
  return {std::stoull(image.substr(5), nullptr, 16),
          static_cast<std::uint16_t>(std::stoul(image.substr(0, 4), nullptr, 16))};
}

std::string storedOf(double value) {
  char text[24];
  std::snprintf(text, sizeof text, "stored %016llX",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return text;
}

// What a token gives: its image and outcome, in the table's words.
template <class Read, class Store>
std::vector<std::string> outcomeOf(const std::string& token, Read read, Store store) {
  std::vector<std::string> row{token, "-", ""};
  const std::string raised = raisedBy([&] {
    const auto [image, position] = read(token);
    row[1] = image;
    if (position != 0) {
      row[2] = "error " + std::to_string(position);
      return;
    }
    const std::string atTheStore = raisedBy([&] { row[2] = store(); });
    if (atTheStore != "nothing") row[2] = atTheStore + " at the store";
  });
  if (raised != "nothing") row[2] = raised;
  return row;
}

TEST(ModelTables, ReaderTokens) {
  const auto rows = table("reader_cases.txt");
  ASSERT_GT(rows.size(), 3000u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    const std::string& token = row[0];
    ParseResult parsed;
    const auto program = outcomeOf(
        token,
        [&](const std::string& t) {
          parsed = parseReal(reinterpret_cast<const std::uint8_t*>(t.data()),
                             static_cast<std::uint32_t>(t.size()));
          return std::pair{imageOf(parsed.value.bits()), parsed.errorPosition};
        },
        [&] { return storedOf(storeAsDouble(parsed.value)); });
    EXPECT_EQ(program, row) << token;
    reference::Parsed<SoftExtended> steps;
    const auto reference = outcomeOf(
        token,
        [&](const std::string& t) {
          steps = reference::parse<SoftExtended>(t);
          return std::pair{imageOf(steps.value.bits()), steps.errorPosition};
        },
        [&] { return storedOf(steps.value.toDouble()); });
    EXPECT_EQ(reference, row) << token;
  }
}

TEST(ModelTables, FormatterFields) {
  const auto rows = table("formatter_cases.txt");
  ASSERT_GE(rows.size(), 3000u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    const ExtendedBits bits = bitsOf(row[0]);
    const std::int32_t width = std::stoi(row[1]);
    const std::int32_t decimals = std::stoi(row[2]);
    EXPECT_EQ(std::string(formatFixed(Extended::fromBits(bits), width, decimals).view()), row[3])
        << row[0] << " " << width << ":" << decimals;
    EXPECT_EQ(reference::format(SoftExtended::fromBits(bits), width, decimals), row[3])
        << row[0] << " " << width << ":" << decimals;
  }
}

}  // namespace
}  // namespace max3
