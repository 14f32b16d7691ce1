// Real platform faults inside a program that runs max3's start-up, handlers
// and exit path: each ends in the report and status 1, never a signal death.
#include <gtest/gtest.h>

#include <csignal>

#include <regex>
#include <string>
#include <string_view>

#include "expected.h"
#include "run_program.h"

namespace max3::testing {
namespace {

struct FaultCase {
  const char* mode;
  const char* className;
  std::string message;  // a pattern
};

#if defined(__s390x__)
// The s390x kernel gives the faulting page alone, and no word of whether
// the access read or wrote: both are shown as a read of the page.
const std::string readOf10 = "Read of address 00000000";
const std::string writeOf18 = "Read of address 00000000";
#else
const std::string readOf10 = "Read of address 00000010";
const std::string writeOf18 = "Write of address 00000018";
#endif

const FaultCase faultCases[] = {
    {"divide", "EDivByZero", "Division by zero\\."},
    {"read", "EAccessViolation",
     "Access violation at address [0-9A-F]{8,16} in module '" + faultModule + "'\\. " + readOf10 +
         "\\."},
    {"write", "EAccessViolation",
     "Access violation at address [0-9A-F]{8,16} in module '" + faultModule + "'\\. " + writeOf18 +
         "\\."},
    {"jump", "EAccessViolation",
     "Access violation at address 0{8,16}\\. " + fetchAccessWord + " of address 00000000\\."},
    {"stack", "EStackOverflow", "Stack overflow\\."},
    {"illegal", "EExternalException", "External exception C000001D\\."},
    {"terminate", "EOverflow", "Floating point overflow\\."},
    {"memory", "EOutOfMemory", "Out of memory\\."},
    {"foreign", "TObject", ""},
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.mode;
}

#if MAX3_WINDOWS_PROGRAM
// The start-up adds its own error modes (no message box for a fault) to the
// ones the process inherited, and keeps those.
TEST(StartUp, KeepsTheErrorModesTheProgramInherited) {
  const Outcome outcome = run({.program = MAX3_FAULT_PROGRAM, .arguments = {"errormode"}});
  EXPECT_EQ(outcome.output, "before the fault\r\nerror mode 8003\r\n");
  EXPECT_EQ(outcome.exitStatus, 0);
}
#endif

class PlatformFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PlatformFault, IsReportedAfterTheOutputWithStatus1) {
  const FaultCase& c = GetParam();
#if !defined(__x86_64__)
  // Other processors give a quotient for a division by zero instead of a fault.
  if (std::string_view(c.mode) == "divide") GTEST_SKIP() << "no integer division fault here";
#endif
  const Outcome outcome = run({.program = MAX3_FAULT_PROGRAM, .arguments = {c.mode}});
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.output, "before the fault\r\n");
  const std::regex report(std::string("Exception ") + c.className + " in module " + faultModule +
                          " at [0-9A-F]{8}\\.\r\n" + c.message + "\r\n\r\n");
  EXPECT_TRUE(std::regex_match(outcome.error, report)) << outcome.error;
}

INSTANTIATE_TEST_SUITE_P(Faults, PlatformFault, ::testing::ValuesIn(faultCases),
                         [](const auto& test) { return std::string(test.param.mode); });

// A fault signal that another process sends is no fault of the program's:
// it takes the signal's own default action, with no report.
TEST(SentSignal, TakesItsDefaultActionWithoutAReport) {
#if MAX3_WINDOWS_PROGRAM
  GTEST_SKIP() << "no process sends signals on Windows";
#endif
  const Outcome outcome = run({.program = MAX3_FAULT_PROGRAM, .arguments = {"killed"}});
  EXPECT_EQ(outcome.signal, SIGSEGV);
  // An emulator may say on its own that the signal ended the program.
  EXPECT_EQ(outcome.error.find("Exception"), std::string::npos) << outcome.error;
}

}  // namespace
}  // namespace max3::testing
