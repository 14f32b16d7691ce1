// Faults injected into the real program's system calls with strace, and a
// really full file system: the program delivers its output or says, on
// standard error and in its exit status, that it could not.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expected.h"
#include "run_program.h"
#include "support/sample_run.h"

namespace max3::testing {
namespace {

const std::string& prompt = samplePrompt;
constexpr const char* strace = "/usr/bin/strace";

std::regex reportOf(const std::string& message, const std::string& failureClass = "EInOutError") {
  return std::regex("Exception " + failureClass + " in module " + programModule +
                    " at [0-9A-F]{8}\\.\r\n" + message + "\r\n\r\n");
}

// Whether strace can trace here: it needs ptrace, which a sandbox may deny.
bool tracingPermitted() {
  static const bool permitted =
      access(strace, X_OK) == 0 &&
      std::system("/usr/bin/strace -o /dev/null true >/dev/null 2>&1") == 0;
  return permitted;
}

struct Injection {
  const char* name;
  const char* inject;  // strace's inject expressions, separated by blanks
  std::string output;
  std::string error;  // a pattern; empty: nothing on standard error
  int exitStatus;
  OutputTo outputTo = OutputTo::file;
  // Without the pause's own line, the pause makes a second read.
  std::string input = sampleInput;
  std::string failureClass = "EInOutError";
};

const std::string oneLine = "3 7.5 -2\n";

const Injection injections[] = {
    {"EintrOnReads1To3", "read:error=EINTR:when=1..3", sampleOutput, "", 0},
    {"EintrOnTheWrite", "write:error=EINTR:when=1", sampleOutput, "", 0},
    {"EagainOnWrites1To3", "write:error=EAGAIN:when=1..3", sampleOutput, "", 0},
    // The wait for a stream that said "try again" is itself interrupted.
    {"EagainOnTheFirstReadThenEintrOnItsWait",
     "read:error=EAGAIN:when=1 poll,ppoll:error=EINTR:when=1", sampleOutput, "", 0},
    {"SigwinchAtReads1To3", "read:signal=SIGWINCH:when=1..3", sampleOutput, "", 0},
    {"EnospcOnTheWriteAtExit", "write:error=ENOSPC:when=1", "", "I/O error 28\\.", 1},
    {"EioOnTheWriteAtExit", "write:error=EIO:when=1", "", "I/O error 1117\\.", 1},
    {"EpipeOnTheWriteAtExit", "write:error=EPIPE:when=1", "", "I/O error 32\\.", 1},
    {"EioOnTheFirstRead", "read:error=EIO:when=1", prompt + "EInOutError: I/O error 1117\r\n", "",
     0},
    // The pause's read fails: its own check reports it after the result line.
    {"EioOnThePausesRead", "read:error=EIO:when=2",
     sampleOutput + "EInOutError: I/O error 1117\r\n", "", 0, OutputTo::file, oneLine},
    // A fault in the pause's read: the result line was appended after the
    // prompt, copied inline, and the handler delivers all of it.
    {"SigsegvAtThePausesRead", "read:signal=SIGSEGV:when=2", sampleOutput,
     "Access violation at address [0-9A-F]{8} in module '" + programModule +
         "'\\. Read of address 00000000\\.",
     1, OutputTo::file, oneLine, "EAccessViolation"},
    // Standard output's kind cannot be told: it is closed, so that the
    // failure line's own open fails too, and the report says so.
    {"EioOnTheFirstFstat", "newfstatat:error=EIO:when=1", "", "I/O error 105\\.", 1},
    // Writes that take only part of their bytes. strace answers with the count
    // and does not make the write, so the bytes it claims are gone: what must
    // arrive is the rest, in order, from the byte where the count stopped.
    {"ShortFirstWriteToAFile", "write:retval=20:when=1", sampleOutput.substr(20), "", 0},
    {"ShortFirstAndSecondWritesToAFile", "write:retval=7:when=1..2", sampleOutput.substr(14), "",
     0},
    {"ShortFirstWriteToAPipe", "write:retval=20:when=1", sampleOutput.substr(20), "", 0,
     OutputTo::pipe},
    {"ShortWrites1To3ToAPipe", "write:retval=5:when=1..3", sampleOutput.substr(15), "", 0,
     OutputTo::pipe},
};

void PrintTo(const Injection& c, std::ostream* out) {
  *out << c.name;
}

class InjectedFault : public ::testing::TestWithParam<Injection> {};

TEST_P(InjectedFault, OutputIsDeliveredOrReported) {
#if defined(MAX3_EMULATOR)
  GTEST_SKIP() << "strace would trace the emulator, not the program";
#endif
#if !MAX3_STATIC_PROGRAM
  // The loader's and the sanitizers' own reads and writes would be counted.
  GTEST_SKIP() << "the system calls are counted only in the static program";
#endif
  if (!tracingPermitted()) GTEST_SKIP() << "strace cannot trace here (ptrace not permitted)";
  const Injection& c = GetParam();
  std::vector<std::string> arguments{"-o", "/dev/null"};
  std::string traced;
  std::istringstream expressions(c.inject);
  for (std::string expression; expressions >> expression;) {
    if (!traced.empty()) traced += ',';
    traced.append(expression, 0, expression.find(':'));
    arguments.push_back("-e");
    arguments.push_back("inject=" + expression);
  }
  arguments.push_back("-e");
  arguments.push_back("trace=" + traced);
  arguments.push_back(MAX3_PROGRAM);
  const Outcome outcome =
      run({.program = strace, .arguments = arguments, .input = c.input, .outputTo = c.outputTo});
  EXPECT_EQ(outcome.output, c.output);
  if (c.error.empty()) {
    EXPECT_EQ(outcome.error, "");
  } else {
    EXPECT_TRUE(std::regex_match(outcome.error, reportOf(c.error, c.failureClass)))
        << outcome.error;
  }
  EXPECT_EQ(outcome.exitStatus, c.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(Syscalls, InjectedFault, ::testing::ValuesIn(injections),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LostOutput, APipeWhoseReaderHasGoneIsReported) {
  const Outcome outcome = run({.input = sampleInput, .outputTo = OutputTo::pipeWithoutReader});
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_TRUE(std::regex_match(outcome.error, reportOf(brokenPipeMessage + "\\.")))
      << outcome.error;
  EXPECT_EQ(outcome.exitStatus, 1);
}

std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

TEST(LostOutput, AFileOnAReallyFullFileSystemIsReported) {
#if defined(MAX3_EMULATOR)
  GTEST_SKIP() << "the emulator itself would need the mount namespace";
#endif
  char directory[] = "/tmp/max3-full-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string dir = directory;
  // A private mount namespace, so that the small file system vanishes with
  // the shell; it is filled to the last block before the program runs.
  const std::string script =
      "unshare -m sh -c '"
      "mount -t tmpfs -o size=16k tmpfs " +
      dir +
      "/mnt || exit 90; "
      "dd if=/dev/zero of=" +
      dir +
      "/mnt/fill bs=4k >/dev/null 2>&1; "
      "printf \"3 7.5 -2\\n\\n\" | " MAX3_PROGRAM " >" +
      dir + "/mnt/out 2>" + dir +
      "/error; "
      "echo $? >" +
      dir + "/status; wc -c <" + dir + "/mnt/out >" + dir + "/size'";
  ASSERT_EQ(system(("mkdir " + dir + "/mnt").c_str()), 0);
  const int result = std::system(script.c_str());
  const std::string error = contentsOf(dir + "/error");
  const std::string status = contentsOf(dir + "/status");
  const std::string size = contentsOf(dir + "/size");
  static_cast<void>(std::system(("rm -rf " + dir).c_str()));
  if (WIFEXITED(result) && WEXITSTATUS(result) != 0 && status.empty()) {
    GTEST_SKIP() << "no tmpfs can be mounted here (unshare or mount not permitted)";
  }
  EXPECT_EQ(status, "1\n");
  EXPECT_EQ(size, "0\n");
  EXPECT_TRUE(std::regex_match(error, reportOf("I/O error 28\\."))) << error;
}

}  // namespace
}  // namespace max3::testing
