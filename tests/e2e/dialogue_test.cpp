// Whole runs of the program, stdin from files and pipes, stdout to files and pipes.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "expected.h"
#include "run_program.h"
#include "support/sample_run.h"

namespace max3::testing {
namespace {

const std::string& prompt = samplePrompt;

struct DialogueCase {
  // Also becomes the test's name, so it must be unique and hold letters, digits or underscores, as
  // GoogleTest requires.
  const char* name;
  std::string input;
  std::string output;  // after the prompt
};

// The answer's field is eight wide with three decimals: 3.000 is padded with three blanks, while
// 12345.679 needs nine characters and widens it. Missing numbers count as zero, so empty input
// gives 0.000. The signed-zero rows fix which equal value wins: "-0 -0 0" must give 0.000 and "0
// -0 -0" must give -0.000. Size alone does not decide overflow: 1e4933 expects EOverflow, but
// 1e5120 expects +Inf. In the byte 26 row the literal is split so that the 9 stays out of the
// hexadecimal escape; were that 9 read, the answer would be 9.000, not 2.000.
const DialogueCase dialogueCases[] = {
    {"Plain", sampleInput, sampleAnswer},
    {"OnlyTheNumbersAndOneLineEnd", "3 7.5 -2\n", sampleAnswer},
    {"EmptyInput", "", "vetsi je:    0.000\r\n"},
    {"ExtraTokensAreSkippedWithTheLine", "1 2 3 x 1e999 y\n\n", "vetsi je:    3.000\r\n"},
    {"FewerNumbersGoOnToTheNextLines", "1\n2\n3 junk\n\n", "vetsi je:    3.000\r\n"},
    {"ThreeEqual", "4 4 4\n\n", "vetsi je:    4.000\r\n"},
    {"FirstEqualsSecondAboveThird", "5 5 1\n\n", "vetsi je:    5.000\r\n"},
    {"ZeroNegativeZeroNegativeZero", "0 -0 -0\n\n", "vetsi je:   -0.000\r\n"},
    {"NegativeZeroZeroZero", "-0 0 0\n\n", "vetsi je:    0.000\r\n"},
    {"ZeroTiesGoToTheThird", "-0 -0 0\n\n", "vetsi je:    0.000\r\n"},
    {"NegativeZeroIsNotAboveZero", "-0 0 -1\n\n", "vetsi je:    0.000\r\n"},
    {"NegativeNumbers", "-3 -1.25 -2\n\n", "vetsi je:   -1.250\r\n"},
    {"HalfUpAwayFromZero", "-0.0005 -1 -2\n\n", "vetsi je:   -0.001\r\n"},
    {"WidenedField", "12345.6789 1 2\n\n", "vetsi je: 12345.679\r\n"},
    {"ExponentForm", "1 1e37 2\n\n", "vetsi je:  1.0E+0037\r\n"},
    {"Infinity", "1e5120 1 2\n\n", "vetsi je:     +Inf\r\n"},
    {"NegativeInfinityIsSmallest", "-1e5120 -5 -7\n\n", "vetsi je:   -5.000\r\n"},
    {"UnderflowIsZero", "1e-400 -1 -2\n\n", "vetsi je:    0.000\r\n"},
    {"TabsAndCrLf", "\t3\r\n7.5\r\n-2\r\n\r\n", sampleAnswer},
    {"ByteTwentySixEndsInput",
     std::string("1 2\x1A"
                 "9\n",
                 6),
     "vetsi je:    2.000\r\n"},
    {"NotANumber", "x 1 2\n", "EInOutError: Invalid numeric input\r\n"},
    {"NotANumberAfterTheThird", "1 2 3x\n", "EInOutError: Invalid numeric input\r\n"},
    {"HighBytes", "1 \xC3\xA9 2\n", "EInOutError: Invalid numeric input\r\n"},
    {"TooLargeForADouble", "1e400 2 3\n", "EOverflow: Floating point overflow\r\n"},
    {"TooLargeForExtended", "1e4933\n", "EOverflow: Floating point overflow\r\n"},
    {"NegativeTooLarge", "-1e400 0 0\n", "EOverflow: Floating point overflow\r\n"},
    {"LargestDouble", "1.7976931348623158e308 0 0\n", "vetsi je:  1.8E+0308\r\n"},
};

// GoogleTest finds this by argument-dependent lookup and shows the name in a failure, where it
// would otherwise dump the object's bytes.
void PrintTo(const DialogueCase& c, std::ostream* out) {
  *out << c.name;
}

class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

// Each case runs four times, once for each pairing of input and output. Rows that expect
// EInOutError or EOverflow still need an empty standard error and status 0, because the program
// prints those messages as ordinary output.
TEST_P(Dialogue, SameBytesFromFileAndPipeToFileAndPipe) {
  for (InputFrom from : {InputFrom::file, InputFrom::pipe}) {
    for (OutputTo to : {OutputTo::file, OutputTo::pipe}) {
      const Outcome outcome = run({.input = GetParam().input, .inputFrom = from, .outputTo = to});
      EXPECT_EQ(outcome.output, prompt + GetParam().output);
      EXPECT_EQ(outcome.error, "");
      EXPECT_EQ(outcome.exitStatus, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Dialogue, ::testing::ValuesIn(dialogueCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A plain TEST does not use the fixture above: the parameterized suite is registered as
// Runs/Dialogue, so the two do not clash.
TEST(Dialogue, ThePauseWaitsForTheSecondLine) {
  // Input that arrives a byte at a time still gives the same bytes.
  const Outcome outcome = run({.input = "3 7.5 -2\n\n",
                               .inputFrom = InputFrom::pipe,
                               .outputTo = OutputTo::pipe,
                               .slowInput = true});
  // sampleOutput already includes the prompt, so none is put in front.
  EXPECT_EQ(outcome.output, sampleOutput);
  EXPECT_EQ(outcome.exitStatus, 0);
}

TEST(Dialogue, ArgumentsAreIgnored) {
  const Outcome outcome = run({.arguments = {"--help", "-x"}, .input = "1 2 3\n"});
  EXPECT_EQ(outcome.output, prompt + "vetsi je:    3.000\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
}

// programModule is itself a pattern, so its dot comes escaped. The address varies between builds,
// so just its eight digits are checked.
const std::regex invalidInputReport("Exception EInOutError in module " + programModule +
                                    " at [0-9A-F]{8}\\.\r\n"
                                    "Invalid numeric input\\.\r\n\r\n");

// Inputs with two faults: in "abc 1e400 5" the first token is no number and the second overflows.
// The overflow goes to standard output, and the invalid number must still surface as a report on
// standard error with status 1.
class PendingCodeBehindAnOverflow : public ::testing::TestWithParam<const char*> {};

TEST_P(PendingCodeBehindAnOverflow, EscapesTheGuardToTheReport) {
  const Outcome outcome = run({.input = GetParam()});
  EXPECT_EQ(outcome.output, prompt + "EOverflow: Floating point overflow\r\n");
  EXPECT_TRUE(std::regex_match(outcome.error, invalidInputReport)) << outcome.error;
  EXPECT_EQ(outcome.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, PendingCodeBehindAnOverflow,
                         ::testing::Values("abc 1e400 5\n", "x 1e400 1\n", "x 1e4933\n"));

}  // namespace
}  // namespace max3::testing
