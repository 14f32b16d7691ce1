// The numbers' C interface from many threads at once: it keeps no state,
// so each thread reads and writes what one thread alone does. Built with
// ThreadSanitizer (make thread-test), a shared write would be reported.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "max3/numbers.h"

namespace max3 {
namespace {

const char* const tokens[] = {"3",
                              "-2",
                              "7.5",
                              "0.1",
                              "2.538327",
                              "12345.6789",
                              "1e15",
                              "-0.0005",
                              "57482338707189014917",
                              "1.7976931348623157e308",
                              "9.9996",
                              "1e-400",
                              "123.456",
                              "0.0625",
                              "-12345.678",
                              "42",
                              "1e4932",
                              "x",
                              "-1.5e-4000"};

// Every token read and written in three fields, and a text of many read,
// as one string.
std::string everything() {
  std::string all;
  for (const char* token : tokens) {
    max3_reading reading{};
    all += std::to_string(max3_read_real(token, std::strlen(token), &reading));
    all += std::to_string(std::bit_cast<std::uint64_t>(reading.value));
    for (const int decimals : {3, 10, -1}) {
      char field[MAX3_FIELD_CAPACITY];
      const long length = max3_format_fixed(reading.value, 8, decimals, field, sizeof field);
      all.append(field, length > 0 ? static_cast<std::size_t>(length) : 0);
      const long extended =
          max3_format_fixed_extended(reading.extended, 20, decimals, field, sizeof field);
      all.append(field, extended > 0 ? static_cast<std::size_t>(extended) : 0);
    }
  }
  const std::string text = "3 7.5 -2\n1e400 x 2.538327";
  const char* cursor = text.data();
  double value = 0;
  while (max3_next_double(&cursor, text.data() + text.size(), &value) != MAX3_END)
    all += std::to_string(std::bit_cast<std::uint64_t>(value));
  return all;
}

TEST(Threads, EightAtOnceReadAndWriteAsOneAlone) {
  const std::string alone = everything();
  constexpr int threadCount = 8;
  constexpr int rounds = 200;
  std::vector<int> differed(threadCount, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    threads.emplace_back([&alone, &differed, t] {
      for (int round = 0; round < rounds; ++round)
        differed[static_cast<std::size_t>(t)] += everything() != alone ? 1 : 0;
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(differed, std::vector<int>(threadCount, 0));
}

}  // namespace
}  // namespace max3
