// The sample run the tests of a whole dialogue share: the input a user
// types, the prompt, and the 35 bytes the program writes for it.
#pragma once

#include <string>

namespace max3::testing {

inline const std::string samplePrompt = "Zadej 3 cisla: ";
inline const std::string sampleInput = "3 7.5 -2\n\n";
inline const std::string sampleAnswer = "vetsi je:    7.500\r\n";
inline const std::string sampleOutput = samplePrompt + sampleAnswer;

}  // namespace max3::testing
