#include "report.h"

#include <gtest/gtest.h>

#include <string>

#include "support/module.h"
#include "support/text.h"

#include "text_builder.h"

#include "exit_path.h"
#include "run_state.h"
#include "support/fake_platform.h"
#include "text_channel.h"

namespace max3 {
namespace {

using testing::ascii;

// The buffer always has reportCapacity units; `capacity` only tells the formatter to stop earlier,
// so it must not be larger than that. The text is taken by the returned length, not up to a
// terminator.
std::string report(const ReportedFailure& failure, const void* address,
                   std::size_t capacity = reportCapacity) {
  char16_t text[reportCapacity];
  const std::size_t length = formatFailureReport(failure, address, text, capacity);
  return ascii({text, length});
}

struct ReportCase {
  std::u16string_view message;
  const char* secondLine;
};

class ReportMessageEnd : public ::testing::TestWithParam<ReportCase> {};

// A null address is shown as offset 00000000, which keeps the first line the same for every
// message. An empty message gets no period, only its line end.
TEST_P(ReportMessageEnd, APeriodIsAddedWhereTheMessageLacksOne) {
  const std::string text = report({"EInOutError", GetParam().message}, nullptr);
  EXPECT_EQ(text, "Exception EInOutError in module " + testing::unitTestModule +
                      " at 00000000.\r\n" + GetParam().secondLine + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Messages, ReportMessageEnd,
                         ::testing::Values(ReportCase{u"I/O error 105", "I/O error 105."},
                                           ReportCase{u"Already ends.", "Already ends."},
                                           ReportCase{u"", ""}));

TEST(Report, ShowsTheOffsetInsideTheModule) {
  // The formatter's own address serves as one known to lie in the test program's code.
  const void* address = reinterpret_cast<const void*>(&formatFailureReport);
  const std::uintptr_t base = testing::loadAddressOf(address);
  // A base of zero would mean the lookup found nothing, and the offset below would then be a whole
  // address.
  ASSERT_NE(base, 0u);
  char offset[32];
  // Eight digits are the least width, not a limit: a larger offset would be printed in full.
  std::snprintf(offset, sizeof offset, "%08llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address) - base));
  EXPECT_EQ(report({"EOverflow", u"Floating point overflow"}, address),
            "Exception EOverflow in module " + testing::unitTestModule + " at " + offset +
                ".\r\nFloating point overflow.\r\n");
}

// A variable of the program's, in its data rather than its code, and the
// last byte of its data: both lie inside the program's module.
std::uint8_t programData[4096] = {1};

TEST(Report, AnAddressInTheProgramsDataIsInsideItsModule) {
  for (const void* address : {static_cast<const void*>(programData),
                              static_cast<const void*>(programData + sizeof programData - 1)}) {
    // The lookup must give both the name and the load address, since the report takes its offset
    // from that base.
    const platform::ModuleInfo module =
        platform::moduleContaining(reinterpret_cast<std::uintptr_t>(address));
    ASSERT_TRUE(module.found);
    EXPECT_EQ(std::string(module.name), testing::unitTestModule);
    EXPECT_EQ(module.base, testing::loadAddressOf(address));
  }
}

TEST(Report, AnAddressInNoModuleIsShownRelativeToTheProgram) {
  // The shown offset is 0x5000 - 0x1000 = 0x4000. The empty message still has its own line, hence
  // the two line ends in a row.
  EXPECT_EQ(report({"TObject", u""}, reinterpret_cast<const void*>(0x5000)),
            "Exception TObject in module " + testing::unitTestModule + " at 00004000.\r\n\r\n");
}

TEST(Report, HexadecimalDigitsAreAtMostSixteen) {
  char16_t text[8];
  TextBuilder builder(text, std::size(text));
  // The width of 40 is first limited to 16 digits, and the builder has room for the leading eight,
  // all zeros, so the AB at the end is lost.
  EXPECT_EQ(ascii(builder.hex(0xAB, 40).view()), "00000000");  // cut at the builder's capacity
  char16_t digits[maxHexDigits];
  EXPECT_EQ(writeHex(0xAB, 40, digits), 16u);
  EXPECT_EQ(ascii({digits, 16}), "00000000000000AB");
}

TEST(Report, IsCutAtItsCapacity) {
  // The cut falls inside the class name: "Exception " is ten characters, which leaves two of
  // "EOverflow".
  EXPECT_EQ(report({"EOverflow", u"Floating point overflow"}, nullptr, 12), "Exception EO");
}

TEST(Report, DeliversTheOutputFirstThenWritesTwiceToStandardError) {
  testing::FakePlatform fake;
  // This text is only held in the channel; showing the report is what delivers it.
  writeText(outputChannel(), u"Zadej 3 cisla: ");
  showFailureReport(Failure{FailureClass::EOverflow, FailureKind::overflow}, nullptr);
  EXPECT_EQ(fake.delivered, "Zadej 3 cisla: ");
  ASSERT_EQ(fake.errorWrites.size(), 2u);
  EXPECT_TRUE(fake.errorWrites[0].starts_with("Exception EOverflow in module "));
  EXPECT_TRUE(fake.errorWrites[0].ends_with(".\r\nFloating point overflow.\r\n"));
  EXPECT_EQ(fake.errorWrites[1], "\r\n");
}

TEST(Report, AFailedDeliveryReplacesTheReportedFailure) {
  testing::FakePlatform fake;
  // The first write returns error 28, so the held text cannot be delivered.
  fake.writeResults = {28};
  writeText(outputChannel(), u"lost");
  showFailureReport(Failure{FailureClass::EOverflow, FailureKind::overflow}, nullptr);
  ASSERT_EQ(fake.errorWrites.size(), 2u);
  EXPECT_TRUE(fake.errorWrites[0].starts_with("Exception EInOutError in module "));
  EXPECT_TRUE(fake.errorWrites[0].ends_with(".\r\nI/O error 28.\r\n"));
  // The error code was used up by the report and must not stay pending for a later check.
  EXPECT_EQ(pendingIoError, 0);
}

TEST(Report, UnavailableStandardErrorIsSilent) {
  testing::FakePlatform fake;
  fake.errorAvailable = false;
  showFailureReport(Failure{FailureClass::EOverflow, FailureKind::overflow}, nullptr);
  EXPECT_TRUE(fake.errorWrites.empty());
}

// The exit path delivers what the output channel holds; output that this
// last delivery lost is reported, and the status becomes 1.
TEST(ExitPath, OutputLostAtExitIsReportedWithStatus1) {
  // haltProcess is asked for status 0; the failed write alone turns it into 1.
  EXPECT_EXIT(
      {
        testing::FakePlatform fake;
        fake.writeResults = {28};
        writeText(outputChannel(), u"lost");
        haltProcess(0);
      },
      ::testing::ExitedWithCode(1), "");
  // The same path with a write that succeeds keeps the status it was given.
  EXPECT_EXIT(
      {
        testing::FakePlatform fake;
        writeText(outputChannel(), u"delivered");
        haltProcess(0);
      },
      ::testing::ExitedWithCode(0), "");
}

struct LineCase {
  std::int32_t status;
  std::uintptr_t address;
  const char* line;
};

class RunErrorLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(RunErrorLines, Text) {
  const LineCase& c = GetParam();
  EXPECT_EQ(runErrorLine(c.status, reinterpret_cast<const void*>(c.address)).view(), c.line);
}

// The number is right-aligned in three columns, so 2 is preceded by two extra blanks, and the
// address has eight digits padded with zeros.
INSTANTIATE_TEST_SUITE_P(Lines, RunErrorLines,
                         ::testing::Values(LineCase{217, 0x1000, "Runtime error 217 at 00001000"},
                                           LineCase{2, 0xABCDEF, "Runtime error   2 at 00ABCDEF"},
                                           LineCase{52, 0xFFFFFFFF,
                                                    "Runtime error  52 at FFFFFFFF"},
                                           LineCase{255, 0, "Runtime error 255 at 00000000"}));

// With the failure model not in place, a run-time error ends the process
// with its number, and the run-error line follows what the output channel
// held. The line goes to standard output, which the fake copies to the
// standard error that the death test reads.
struct UnreportedRunError {
  // The number passed to raiseRunError, which can differ from the exit status: overflow ends the
  // process with 205, while 100 stays 100.
  std::uint8_t kind;
  std::int32_t pending;  // the I/O code pending, for kind 0
  // Text left in the output channel beforehand; it must come out ahead of the run-error line.
  std::u16string_view held;
  std::uintptr_t address;
  int status;
  const char* shown;  // all that reaches standard output, as a pattern
};

TEST(FailureModelNotInPlace, ARunErrorEndsTheProcessWithItsNumber) {
  // With the pending code 0x1234, both the line and the status show only the low byte, 0x34 = 52.
  // The patterns are anchored at both ends, so stray output before or after the line fails the
  // case.
  const UnreportedRunError cases[] = {
      {static_cast<std::uint8_t>(FailureKind::overflow), 0, u"held ", 0x1000, 205,
       "^held Runtime error 205 at 00001000\r\n$"},
      {static_cast<std::uint8_t>(FailureKind::ioError), 0x1234, u"", 0xABCDEF, 0x34,
       "^Runtime error  52 at 00ABCDEF\r\n$"},
      {100, 0, u"", 0x2000, 100, "^Runtime error 100 at 00002000\r\n$"},
      // Without an address no line is due: the status alone.
      {100, 0, u"", 0, 100, "^$"},
  };
  for (const UnreportedRunError& c : cases) {
    // The failure model is taken down in the death test's child process only; the tests that
    // follow still have it.
    EXPECT_EXIT(
        {
          testing::FakePlatform fake;
          fake.echoOutputToStandardError = true;
          if (!c.held.empty()) writeText(outputChannel(), c.held);
          takeDownFailureModel();
          pendingIoError = c.pending;
          raiseRunError(c.kind, reinterpret_cast<const void*>(c.address));
        },
        ::testing::ExitedWithCode(c.status), c.shown);
  }
}

// A fault with the failure model down: the run-error line follows the bytes
// the delivery view counted, and the channel, which the fault may have torn
// half-way through an operation, is not read.
TEST(FailureModelNotInPlace, AFaultsRunErrorLineFollowsTheCountedOutputOnly) {
  EXPECT_EXIT(
      {
        testing::FakePlatform fake;
        fake.echoOutputToStandardError = true;
        writeText(outputChannel(), u"held ");
        TextChannel& torn = outputChannel();
        torn.position = 5000;
        torn.policy = nullptr;
        takeDownFailureModel();
        markFaultExit();
        runState.runErrorAddress = reinterpret_cast<const void*>(0x1000);
        haltProcess(216);
      },
      ::testing::ExitedWithCode(216), "^held Runtime error 216 at 00001000\r\n$");
}

}  // namespace
}  // namespace max3
