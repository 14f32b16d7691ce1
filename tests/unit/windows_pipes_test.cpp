// max3.exe started as a Windows parent would start it: over pipes left in
// non-blocking mode (PIPE_NOWAIT), with any rights on their handles, where
// an empty standard input is waited
// on until its numbers come and a full standard output until its reader
// takes the bytes, as blocking pipes are; and under a debugger, which sees
// the failure that nothing took in place of the report.
#include <gtest/gtest.h>

#include <windows.h>
#include "support/sample_run.h"

#include <string>

namespace {

// One end of a named pipe for the child, in non-blocking mode, and the
// other end for the test.
struct NonBlockingPipe {
  HANDLE ours = INVALID_HANDLE_VALUE;
  HANDLE childs = INVALID_HANDLE_VALUE;
};

// The rights the child's end is opened with: the usual ones, or only its
// direction and the right to set its mode, so that the child cannot read
// the pipe's attributes (nor ask it for its mode).
enum class Rights { generic, restricted };

NonBlockingPipe nonBlockingPipe(bool childReads, DWORD bufferSize, Rights rights) {
  static int serial = 0;
  const std::wstring name = L"\\\\.\\pipe\\max3-test-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(++serial);
  NonBlockingPipe pipe;
  pipe.ours =
      CreateNamedPipeW(name.c_str(), childReads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, bufferSize, bufferSize, 0, nullptr);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const DWORD direction = childReads ? FILE_READ_DATA : FILE_WRITE_DATA;
  const DWORD access = rights == Rights::restricted ? direction | FILE_WRITE_ATTRIBUTES
                       : childReads                 ? GENERIC_READ | FILE_WRITE_ATTRIBUTES
                                                    : GENERIC_WRITE;
  pipe.childs = CreateFileW(name.c_str(), access, 0, &inherited, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  EXPECT_NE(SetNamedPipeHandleState(pipe.childs, &mode, nullptr, nullptr), 0) << GetLastError();
  // Windows refuses such a handle the question of its mode (access denied);
  // Wine answers it all the same, so that the program's imports show, in the
  // windows preset's tests, that it never asks (WindowsProgram.*).
  return pipe;
}

// An anonymous pipe, the child's end inheritable and ours not.
struct AnonymousPipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

AnonymousPipe anonymousPipe(bool childReads) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  AnonymousPipe pipe;
  EXPECT_NE(CreatePipe(&pipe.read, &pipe.write, &inherited, 0), 0);
  SetHandleInformation(childReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

struct Child {
  HANDLE process = nullptr;
};

Child start(HANDLE input, HANDLE output, HANDLE error = nullptr, DWORD flags = 0) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error != nullptr ? error : output;
  PROCESS_INFORMATION info{};
  std::wstring commandLine = L"max3.exe";
  const std::string path = MAX3_PROGRAM_WINDOWS_PATH;
  const std::wstring program(path.begin(), path.end());
  EXPECT_NE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                           nullptr, nullptr, &startup, &info),
            0)
      << GetLastError();
  CloseHandle(info.hThread);
  return {info.hProcess};
}

std::string readAll(HANDLE from) {
  std::string bytes;
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  return bytes;
}

DWORD exitCodeOf(Child child) {
  WaitForSingleObject(child.process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  CloseHandle(child.process);
  return code;
}

class NonBlockingPipes : public testing::TestWithParam<Rights> {};

TEST_P(NonBlockingPipes, AnEmptyStandardInputIsWaitedOn) {
  const NonBlockingPipe input = nonBlockingPipe(true, 4096, GetParam());
  const AnonymousPipe output = anonymousPipe(false);
  const Child child = start(input.childs, output.write);
  CloseHandle(input.childs);
  CloseHandle(output.write);
  // The numbers come a second and a half after the start.
  Sleep(1500);
  const char numbers[] = "3 7.5 -2\n\n";
  DWORD put = 0;
  WriteFile(input.ours, numbers, sizeof numbers - 1, &put, nullptr);
  FlushFileBuffers(input.ours);
  const std::string written = readAll(output.read);
  CloseHandle(input.ours);
  CloseHandle(output.read);
  EXPECT_EQ(written, max3::testing::sampleOutput);
  EXPECT_EQ(exitCodeOf(child), 0u);
}

TEST_P(NonBlockingPipes, AFullStandardOutputIsWaitedOn) {
  // Room for a few bytes only, and no reader for a second.
  const NonBlockingPipe output = nonBlockingPipe(false, 4, GetParam());
  const AnonymousPipe input = anonymousPipe(true);
  const AnonymousPipe error = anonymousPipe(false);
  const char numbers[] = "3 7.5 -2\n\n";
  DWORD put = 0;
  WriteFile(input.write, numbers, sizeof numbers - 1, &put, nullptr);
  CloseHandle(input.write);
  const Child child = start(input.read, output.childs, error.write);
  CloseHandle(input.read);
  CloseHandle(output.childs);
  CloseHandle(error.write);
  Sleep(1000);
  const std::string written = readAll(output.ours);
  CloseHandle(output.ours);
  EXPECT_EQ(written, max3::testing::sampleOutput);
  EXPECT_EQ(readAll(error.read), "");  // no report of lost output
  CloseHandle(error.read);
  EXPECT_EQ(exitCodeOf(child), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rights, NonBlockingPipes,
                         testing::Values(Rights::generic, Rights::restricted),
                         [](const testing::TestParamInfo<Rights>& param) {
                           return param.param == Rights::generic ? "GenericRights"
                                                                 : "RestrictedRights";
                         });

// An input whose invalid token is still pending behind an overflow: the
// failure escapes the dialogue's guard. With a debugger attached the
// last-resort handler declines it: no report, and the debugger sees it.
TEST(Debugger, SeesTheFailureThatNothingTook) {
  const AnonymousPipe input = anonymousPipe(true);
  const AnonymousPipe output = anonymousPipe(false);
  const AnonymousPipe error = anonymousPipe(false);
  const char numbers[] = "x 1e400 1\n\n";
  DWORD put = 0;
  WriteFile(input.write, numbers, sizeof numbers - 1, &put, nullptr);
  CloseHandle(input.write);
  const Child child = start(input.read, output.write, error.write, DEBUG_ONLY_THIS_PROCESS);
  CloseHandle(input.read);
  CloseHandle(output.write);
  CloseHandle(error.write);
  // The debugger's loop: the first breakpoint is the system's own; every
  // other exception is passed back to the program, unhandled.
  bool sawTheFailure = false;
  bool initialBreakpoint = true;
  DWORD exitCode = 0;
  for (;;) {
    DEBUG_EVENT event{};
    ASSERT_NE(WaitForDebugEvent(&event, 20000), 0) << GetLastError();
    DWORD continueStatus = DBG_CONTINUE;
    if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
      const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
      if (code == EXCEPTION_BREAKPOINT && initialBreakpoint) {
        initialBreakpoint = false;
      } else {
        if (code == 0x0EEDFADE) sawTheFailure = true;
        continueStatus = DBG_EXCEPTION_NOT_HANDLED;
      }
    } else if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
      CloseHandle(event.u.CreateProcessInfo.hFile);
    } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) {
      CloseHandle(event.u.LoadDll.hFile);
    } else if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      exitCode = event.u.ExitProcess.dwExitCode;
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
      break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
  }
  CloseHandle(child.process);
  const std::string report = readAll(error.read);
  readAll(output.read);
  CloseHandle(error.read);
  CloseHandle(output.read);
  EXPECT_TRUE(sawTheFailure);
  EXPECT_EQ(report, "");  // no report
  EXPECT_NE(exitCode, 0u);
}

}  // namespace
