// The mix of 16 tokens that the per-number measurements read, store and
// write: short integers and fractions, an exponent form, a long integer,
// the largest double, a value below the doubles' range, and values near
// the field's half-way points.
#pragma once

#include <random>
#include <vector>

namespace max3::bench {

inline constexpr const char* tokens[] = {
    "3",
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
};
inline constexpr int tokenCount = sizeof tokens / sizeof tokens[0];

// 65,536 tokens drawn from the mix in one random order, the same for every
// measurement: a sequence too long for the branch predictor to learn. A
// shorter one is learned in part, as it is timed over and over, and by how
// much depends on where the loop's code lies. In a harness (the best of 60
// bursts), max3's whole number took 16.8 ns over 4,096 tokens, about as in
// the mix's order; 23.2 over 16,384; and 24.5 to 24.7 over 65,536, 262,144
// and 1,048,576 alike, where the standard conversions took 56.4, 57.6, and
// 57.6 to 58.2 ns.
inline constexpr int randomOrderLength = 65'536;
inline std::vector<const char*> mixInARandomOrder() {
  std::vector<const char*> sequence;
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> pick(0, tokenCount - 1);
  for (int i = 0; i < randomOrderLength; ++i)
    sequence.push_back(tokens[pick(random)]);
  return sequence;
}

}  // namespace max3::bench
