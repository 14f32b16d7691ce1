// The program with unusual standard streams, and on a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <regex>
#include <string>

#include "expected.h"
#include "run_program.h"
#include "support/sample_run.h"

namespace max3::testing {
namespace {

const std::string& prompt = samplePrompt;

std::regex reportOf(const std::string& className, const std::string& message) {
  return std::regex("Exception " + className + " in module " + programModule +
                    " at [0-9A-F]{8}\\.\r\n" + message + "\r\n\r\n");
}

TEST(Streams, OutputClosed) {
  const Outcome outcome = run({.input = "1 2 3\n", .outputTo = OutputTo::closed});
  EXPECT_TRUE(std::regex_match(outcome.error, reportOf("EInOutError", closedOutputMessage + "\\.")))
      << outcome.error;
  EXPECT_EQ(outcome.exitStatus, 1);
}

TEST(Streams, OutputOnAFullDevice) {
  // A character device: the prompt's delivery fails at once, and so does the
  // failure line's, whose check escapes to the report.
  const Outcome outcome = run({.input = "1 2 3\n", .outputTo = OutputTo::fullDevice});
  EXPECT_TRUE(std::regex_match(outcome.error, reportOf("EInOutError", fullDeviceMessage + "\\.")))
      << outcome.error;
  EXPECT_EQ(outcome.exitStatus, 1);
}

// The report names the program by its file name, decoded from UTF-8, and
// shows an offset inside it: below the size of its file.
TEST(Report, NamesANonAsciiProgramAndAnOffsetInsideIt) {
  char directory[] = "/tmp/max3-name-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string copy = std::string(directory) + "/m\xC3\xA4x3";
  ASSERT_EQ(std::system(("cp " MAX3_PROGRAM " '" + copy + "'").c_str()), 0);
  struct stat status {};
  ASSERT_EQ(stat(copy.c_str(), &status), 0);
  const Outcome outcome = run({.program = copy, .input = "abc 1e400 5\n"});
  static_cast<void>(std::system(("rm -rf " + std::string(directory)).c_str()));
  std::smatch match;
#if MAX3_WINDOWS_PROGRAM
  const std::string shownName = "m\x84x3";  // the report is in the OEM code page, 437 here
#else
  const std::string shownName = "m\xC3\xA4x3";
#endif
  const std::regex report("Exception EInOutError in module " + shownName +
                          " at ([0-9A-F]{8})\\.\r\nInvalid numeric input\\.\r\n\r\n");
  ASSERT_TRUE(std::regex_match(outcome.error, match, report)) << outcome.error;
  const unsigned long offset = std::stoul(match[1].str(), nullptr, 16);
  EXPECT_GT(offset, 0u);
  EXPECT_LT(offset, static_cast<unsigned long>(status.st_size));
  EXPECT_EQ(outcome.exitStatus, 1);
}

TEST(Streams, InputClosed) {
  const Outcome outcome = run({.inputFrom = InputFrom::closed});
  EXPECT_EQ(outcome.output, prompt + "EInOutError: " + closedInputMessage + "\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
}

#if !MAX3_WINDOWS_PROGRAM
// A standard input left non-blocking, its numbers a second late: the
// program waits for them, asleep, not spinning on the empty pipe (a spin
// would take the whole second of processor time).
TEST(Streams, ANonBlockingInputIsWaitedOnAsleep) {
  const Outcome outcome = run({.input = "3 7.5 -2\n\n",
                               .inputFrom = InputFrom::pipe,
                               .nonBlockingInput = true,
                               .inputDelayMs = 1000});
  EXPECT_EQ(outcome.output, sampleOutput);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_LT(outcome.cpuSeconds, 0.5);
}
#endif

TEST(Streams, InputIsADirectory) {
  const Outcome outcome = run({.inputFrom = InputFrom::directory});
  EXPECT_EQ(outcome.output, prompt + "EInOutError: " + directoryInputMessage + "\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
}

struct OddInput {
  const char* name;
  std::string input;
  std::string output;  // after the prompt
};

const OddInput oddInputs[] = {
    {"NulSeparates",
     std::string("1\0"
                 "2\0\0"
                 "3\0\n",
                 8),
     "vetsi je:    3.000\r\n"},
    {"CrAloneEndsNoLine", "1\r2\r3\rjunk\r9\r", "vetsi je:    3.000\r\n"},
    {"ByteTwentySixEndsInputForGood",
     std::string("5 \x1A"
                 "9 9\n",
                 7),
     "vetsi je:    5.000\r\n"},
    {"ByteTwentySixInsideAToken",
     std::string("12\x1A"
                 "34",
                 5),
     "vetsi je:   12.000\r\n"},
    {"HighBytesAreNoNumber", "\xFF 1 2\n", "EInOutError: Invalid numeric input\r\n"},
    {"HighBytesAfterTheThirdAreSkipped", "1 2 3 \x80\xFE\n", "vetsi je:    3.000\r\n"},
    {"OnlyBlanks", "\t\n\r \x01\x1F", "vetsi je:    0.000\r\n"},
};

void PrintTo(const OddInput& c, std::ostream* out) {
  *out << c.name;
}

class OddBytes : public ::testing::TestWithParam<OddInput> {};

TEST_P(OddBytes, ReadAsBlanksTokensOrTheEnd) {
  const Outcome outcome = run({.input = GetParam().input, .inputFrom = InputFrom::pipe});
  EXPECT_EQ(outcome.output, prompt + GetParam().output);
  EXPECT_EQ(outcome.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, OddBytes, ::testing::ValuesIn(oddInputs),
                         [](const auto& test) { return std::string(test.param.name); });

// The sanitizers, and an emulator, take far more address space than any
// limit for the program itself would allow.
#if defined(__SANITIZE_ADDRESS__) || defined(MAX3_EMULATOR)
constexpr std::size_t addressSpaceLimit = 0;
#else
constexpr std::size_t addressSpaceLimit = 16u << 20;
#endif

TEST(Streams, A64MebibyteFirstLineIsSkippedInConstantMemory) {
  // The program holds 128 bytes of input at a time: 64 MiB of tokens pass
  // through it within an address space of 16 MiB.
  std::string filler;
  while (filler.size() < (1u << 16))
    filler += " 1e999 x";
  const Outcome outcome = run({.input = "1 2 3",
                               .inputFrom = InputFrom::pipe,
                               .repeated = filler,
                               .repeatCount = (64u << 20) / filler.size() + 1,
                               .tail = "\n\n",
                               .addressSpaceLimit = addressSpaceLimit});
  EXPECT_EQ(outcome.output, prompt + "vetsi je:    3.000\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
}

#if !MAX3_WINDOWS_PROGRAM
TEST(Terminal, PromptBeforeInputAndEachLineAsItIsWritten) {
  Terminal terminal;
  EXPECT_EQ(terminal.readUntil(prompt), prompt);
  terminal.type("3 7.5 -2\n");
  EXPECT_EQ(terminal.readUntil("\r\n"), sampleAnswer);
  terminal.type("\n");
  std::string rest;
  EXPECT_EQ(terminal.finish(rest), 0);
  EXPECT_EQ(rest, "");
}

TEST(Terminal, TheDialoguesOutputPrecedesTheReport) {
  Terminal terminal;
  EXPECT_EQ(terminal.readUntil(prompt), prompt);
  terminal.type("abc 1e400 5\n");
  std::string rest;
  EXPECT_EQ(terminal.finish(rest), 1);
  const std::string line = "EOverflow: Floating point overflow\r\n";
  ASSERT_TRUE(rest.starts_with(line)) << rest;
  EXPECT_TRUE(std::regex_match(rest.substr(line.size()),
                               reportOf("EInOutError", "Invalid numeric input\\.")))
      << rest;
}
#else
// Wine's console draws the screen on the terminal with escape sequences of its
// own, echoes what is typed, and takes Enter as CR: what is compared is the
// text shown, and when.
TEST(Terminal, PromptBeforeInputAndEachLineAsItIsWritten) {
  Terminal terminal;
  EXPECT_EQ(shownText(terminal.readUntil("cisla:")), "Zadej 3 cisla:");
  terminal.type("3 7.5 -2\r");
  const std::string shown = shownText(terminal.readUntil("7.500"));
  EXPECT_NE(shown.find("3 7.5 -2"), std::string::npos) << shown;
  EXPECT_NE(shown.find(sampleAnswer.substr(0, sampleAnswer.size() - 2)), std::string::npos)
      << shown;
  terminal.type("\r");
  std::string rest;
  EXPECT_EQ(terminal.finish(rest), 0);
}

TEST(Terminal, TheDialoguesOutputPrecedesTheReport) {
  Terminal terminal;
  EXPECT_EQ(shownText(terminal.readUntil("cisla:")), "Zadej 3 cisla:");
  terminal.type("abc 1e400 5\r");
  std::string rest;
  EXPECT_EQ(terminal.finish(rest), 1);
  const std::string shown = shownText(rest);
  const std::size_t line = shown.find("EOverflow: Floating point overflow");
  const std::size_t report = shown.find("Exception EInOutError in module max3.exe at ");
  ASSERT_NE(line, std::string::npos) << shown;
  ASSERT_NE(report, std::string::npos) << shown;
  EXPECT_LT(line, report);
  EXPECT_NE(shown.find("Invalid numeric input."), std::string::npos) << shown;
}
#endif

}  // namespace
}  // namespace max3::testing
