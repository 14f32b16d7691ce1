// The program with unusual standard streams, and on a terminal.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "run_program.h"

namespace max3::testing {
namespace {

const std::string prompt = "Zadej 3 cisla: ";

std::regex reportOf(const std::string& className, const std::string& message) {
  return std::regex("Exception " + className + " in module max3 at [0-9A-F]{8}\\.\r\n" + message +
                    "\r\n\r\n");
}

TEST(Streams, OutputClosed) {
  const Outcome outcome = run({.input = "1 2 3\n", .outputTo = OutputTo::closed});
  EXPECT_TRUE(std::regex_match(outcome.error, reportOf("EInOutError", "I/O error 105\\.")))
      << outcome.error;
  EXPECT_EQ(outcome.exitStatus, 1);
}

TEST(Streams, OutputOnAFullDevice) {
  // A character device: the prompt's delivery fails at once, and so does the
  // failure line's, whose check escapes to the report.
  const Outcome outcome = run({.input = "1 2 3\n", .outputTo = OutputTo::fullDevice});
  EXPECT_TRUE(std::regex_match(outcome.error, reportOf("EInOutError", "I/O error 28\\.")))
      << outcome.error;
  EXPECT_EQ(outcome.exitStatus, 1);
}

TEST(Streams, OutputPipeWhoseReaderHasGone) {
  const Outcome outcome = run({.input = "1 2 3\n", .outputTo = OutputTo::pipeWithoutReader});
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.error, "");
}

TEST(Streams, InputClosed) {
  const Outcome outcome = run({.inputFrom = InputFrom::closed});
  EXPECT_EQ(outcome.output, prompt + "EInOutError: I/O error 104\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
}

TEST(Streams, InputIsADirectory) {
  const Outcome outcome = run({.inputFrom = InputFrom::directory});
  EXPECT_EQ(outcome.output, prompt + "EInOutError: I/O error 21\r\n");  // EISDIR
  EXPECT_EQ(outcome.exitStatus, 0);
}

TEST(Terminal, PromptBeforeInputAndEachLineAsItIsWritten) {
  Terminal terminal;
  EXPECT_EQ(terminal.readUntil(prompt), prompt);
  terminal.type("3 7.5 -2\n");
  EXPECT_EQ(terminal.readUntil("\r\n"), "vetsi je:    7.500\r\n");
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

}  // namespace
}  // namespace max3::testing
