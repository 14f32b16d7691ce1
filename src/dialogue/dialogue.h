// The program's one conversation: prompt, three numbers, the largest of
// them, a pause; or a failure line.
#pragma once

#include <cstdint>

namespace max3 {

// The largest of three by strict comparisons; a tie goes to the later operand.
double largestOf(double first, double second, double third);

// The numbers a run stored, in the order they were read: all three, or
// those stored before a failure ended it.
struct StoredNumbers {
  double values[3] = {};
  std::uint8_t count = 0;
};

StoredNumbers runDialogue();

}  // namespace max3
