// max3.exe started as a Windows parent would start it: over pipes left in
// non-blocking mode (PIPE_NOWAIT), where an empty standard input is waited
// on until its numbers come and a full standard output until its reader
// takes the bytes, as blocking pipes are; and under a debugger, which sees
// the failure that nothing took in place of the report.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace {

// One end of a named pipe for the child, in non-blocking mode, and the
// other end for the test.
struct NonBlockingPipe {
  HANDLE ours = INVALID_HANDLE_VALUE;
  HANDLE childs = INVALID_HANDLE_VALUE;
};

NonBlockingPipe nonBlockingPipe(bool childReads, DWORD bufferSize) {
  static int serial = 0;
  const std::wstring name = L"\\\\.\\pipe\\max3-test-" + std::to_wstring(GetCurrentProcessId()) +
                            L"-" + std::to_wstring(++serial);
  NonBlockingPipe pipe;
  pipe.ours =
      CreateNamedPipeW(name.c_str(), childReads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, bufferSize, bufferSize, 0, nullptr);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const DWORD access = childReads ? GENERIC_READ | FILE_WRITE_ATTRIBUTES : GENERIC_WRITE;
  pipe.childs = CreateFileW(name.c_str(), access, 0, &inherited, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  EXPECT_NE(SetNamedPipeHandleState(pipe.childs, &mode, nullptr, nullptr), 0) << GetLastError();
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

const std::string sampleOutput = "Zadej 3 cisla: vetsi je:    7.500\r\n";

TEST(NonBlockingPipes, AnEmptyStandardInputIsWaitedOn) {
  const NonBlockingPipe input = nonBlockingPipe(true, 4096);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE outputRead = nullptr;
  HANDLE outputWrite = nullptr;
  ASSERT_NE(CreatePipe(&outputRead, &outputWrite, &inherited, 0), 0);
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
  const Child child = start(input.childs, outputWrite);
  CloseHandle(input.childs);
  CloseHandle(outputWrite);
  // The numbers come a second and a half after the start.
  Sleep(1500);
  const char numbers[] = "3 7.5 -2\n\n";
  DWORD put = 0;
  WriteFile(input.ours, numbers, sizeof numbers - 1, &put, nullptr);
  FlushFileBuffers(input.ours);
  const std::string output = readAll(outputRead);
  CloseHandle(input.ours);
  CloseHandle(outputRead);
  EXPECT_EQ(output, sampleOutput);
  EXPECT_EQ(exitCodeOf(child), 0u);
}

TEST(NonBlockingPipes, AFullStandardOutputIsWaitedOn) {
  // Room for a few bytes only, and no reader for a second.
  const NonBlockingPipe output = nonBlockingPipe(false, 4);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  ASSERT_NE(CreatePipe(&inputRead, &inputWrite, &inherited, 0), 0);
  SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
  const char numbers[] = "3 7.5 -2\n\n";
  DWORD put = 0;
  WriteFile(inputWrite, numbers, sizeof numbers - 1, &put, nullptr);
  CloseHandle(inputWrite);
  const Child child = start(inputRead, output.childs);
  CloseHandle(inputRead);
  CloseHandle(output.childs);
  Sleep(1000);
  const std::string written = readAll(output.ours);
  CloseHandle(output.ours);
  EXPECT_EQ(written, sampleOutput);
  EXPECT_EQ(exitCodeOf(child), 0u);
}

// An input whose invalid token is still pending behind an overflow: the
// failure escapes the dialogue's guard. With a debugger attached the
// last-resort handler declines it: no report, and the debugger sees it.
TEST(Debugger, SeesTheFailureThatNothingTook) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE inputRead = nullptr, inputWrite = nullptr, errorRead = nullptr, errorWrite = nullptr;
  HANDLE outputRead = nullptr, outputWrite = nullptr;
  ASSERT_NE(CreatePipe(&inputRead, &inputWrite, &inherited, 0), 0);
  ASSERT_NE(CreatePipe(&outputRead, &outputWrite, &inherited, 0), 0);
  ASSERT_NE(CreatePipe(&errorRead, &errorWrite, &inherited, 0), 0);
  for (HANDLE ours : {inputWrite, outputRead, errorRead})
    SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
  const char numbers[] = "x 1e400 1\n\n";
  DWORD put = 0;
  WriteFile(inputWrite, numbers, sizeof numbers - 1, &put, nullptr);
  CloseHandle(inputWrite);
  const Child child = start(inputRead, outputWrite, errorWrite, DEBUG_ONLY_THIS_PROCESS);
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  CloseHandle(errorWrite);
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
  const std::string error = readAll(errorRead);
  readAll(outputRead);
  CloseHandle(errorRead);
  CloseHandle(outputRead);
  EXPECT_TRUE(sawTheFailure);
  EXPECT_EQ(error, "");  // no report
  EXPECT_NE(exitCode, 0u);
}

}  // namespace

namespace max3::platform {
namespace {

Handle handleOf(HANDLE native) {
  return reinterpret_cast<Handle>(native);
}

std::wstring temporaryPath() {
  wchar_t directory[MAX_PATH];
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, directory);
  GetTempFileNameW(directory, L"mx3", 0, path);
  return path;
}

// The stream operations themselves, over a real file: what is written is
// read back, in pieces no larger than asked for, then the end.
TEST(WindowsStreams, AFileIsWrittenAndReadBack) {
  const StreamOperations& streams = standardStreams();
  const std::wstring path = temporaryPath();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::uint8_t bytes[] = {'3', ' ', '7', '.', '5'};
  EXPECT_EQ(streams.write(handleOf(file), bytes, sizeof bytes), 0);
  EXPECT_EQ(streams.kindOf(handleOf(file)), HandleKind::other);
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::uint8_t buffer[4];
  ReadResult read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 4u);
  EXPECT_EQ(read.error, 0);
  read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 1u);
  EXPECT_EQ(buffer[0], '5');
  read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, 0);
  streams.close(handleOf(file));
  // Closed: its reads and writes fail with code 6.
  read = streams.read(handleOf(file), buffer, sizeof buffer);
  EXPECT_EQ(read.error, ERROR_INVALID_HANDLE);
  EXPECT_EQ(streams.write(handleOf(file), bytes, sizeof bytes), ERROR_INVALID_HANDLE);
  DeleteFileW(path.c_str());
}

// A blocking anonymous pipe: the bytes pass; once the writer is gone the
// reader sees the end, as a broken pipe, not an error.
TEST(WindowsStreams, APipeEndsWhenItsWriterCloses) {
  const StreamOperations& streams = standardStreams();
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  ASSERT_NE(CreatePipe(&reading, &writing, nullptr, 0), 0);
  const std::uint8_t bytes[] = {'4', '2'};
  EXPECT_EQ(streams.write(handleOf(writing), bytes, sizeof bytes), 0);
  EXPECT_EQ(streams.kindOf(handleOf(reading)), HandleKind::other);
  streams.close(handleOf(writing));
  std::uint8_t buffer[8];
  ReadResult read = streams.read(handleOf(reading), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 2u);
  read = streams.read(handleOf(reading), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, 0);
  EXPECT_TRUE(read.brokenPipe);
  streams.close(handleOf(reading));
}

// A pipe whose reader has gone fails the write with the system's code.
TEST(WindowsStreams, AWriteToAPipeWithoutReaderFailsWithItsCode) {
  const StreamOperations& streams = standardStreams();
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  ASSERT_NE(CreatePipe(&reading, &writing, nullptr, 0), 0);
  CloseHandle(reading);
  const std::uint8_t bytes[] = {'x'};
  const std::int32_t code = streams.write(handleOf(writing), bytes, sizeof bytes);
  EXPECT_TRUE(code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE ||
              code == ERROR_PIPE_NOT_CONNECTED)
      << code;
  streams.close(handleOf(writing));
}

// A NULL handle is taken as a handle; its reads and writes fail with code 6,
// and its kind is unknown.
TEST(WindowsStreams, ANullHandleFailsWithCode6) {
  const StreamOperations& streams = standardStreams();
  std::uint8_t buffer[4];
  const ReadResult read = streams.read(handleOf(nullptr), buffer, sizeof buffer);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, ERROR_INVALID_HANDLE);
  EXPECT_EQ(streams.write(handleOf(nullptr), buffer, 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(streams.kindOf(handleOf(nullptr)), HandleKind::unknown);
}

}  // namespace
}  // namespace max3::platform
