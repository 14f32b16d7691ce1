// The program's one conversation: prompt, three numbers, the largest of
// them, a pause; or a failure line.
#pragma once

namespace max3 {

// The three numbers as the dialogue stored them.
extern double firstNumber;
extern double secondNumber;
extern double thirdNumber;

// The largest of three by strict comparisons; a tie goes to the later operand.
double largestOf(double first, double second, double third);

void runDialogue();

}  // namespace max3
