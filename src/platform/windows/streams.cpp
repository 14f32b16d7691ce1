// The standard streams over the Windows standard handles. Error codes are
// GetLastError's values, unchanged: they are the codes the I/O messages were
// written for.
#include <windows.h>

#include "platform.h"
#include "windows/pipe_waits.h"
#include "write_all.h"

namespace max3::platform {
namespace {

HANDLE nativeOf(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// A pause short enough not to be noticed, long enough to cost no processor.
constexpr DWORD pipeWaitMs = 10;

}  // namespace

namespace windows {

// A pipe the parent left in non-blocking mode (PIPE_NOWAIT): its reads fail
// with ERROR_NO_DATA while it is empty and its writes take 0 bytes while it
// is full, which a blocking pipe never does. So the result itself tells a
// waiting pipe, whatever rights its handle has: asking the pipe for its mode
// needs the right to read its attributes, which a standard handle may lack.
// It is waited on, as a blocking one would be, without changing its mode,
// which it shares with the other processes holding it.
bool isPipe(Handle handle) {
  return GetFileType(nativeOf(handle)) == FILE_TYPE_PIPE;
}

// One write: the bytes it took. A full non-blocking pipe takes none until
// its reader reads, and is asked again after a pause.
WriteOnce writeOnce(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
  DWORD put = 0;
  if (!WriteFile(nativeOf(handle), bytes, count, &put, nullptr)) {
    return {0, static_cast<std::int32_t>(GetLastError())};
  }
  if (put == 0) {
    if (!isPipe(handle)) return {0, ERROR_WRITE_FAULT};  // no progress
    Sleep(pipeWaitMs);
  }
  return {put, 0};
}

}  // namespace windows

namespace {

using windows::isPipe;

Handle windowsStandardHandle(StandardStream stream, std::int32_t* error) {
  const DWORD which = stream == StandardStream::input    ? STD_INPUT_HANDLE
                      : stream == StandardStream::output ? STD_OUTPUT_HANDLE
                                                         : STD_ERROR_HANDLE;
  const HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = static_cast<std::int32_t>(GetLastError());
    return invalidHandle;
  }
  return reinterpret_cast<Handle>(handle);
}

HandleKind windowsKindOf(Handle handle) {
  switch (GetFileType(nativeOf(handle))) {
    case FILE_TYPE_UNKNOWN:
      return HandleKind::unknown;
    case FILE_TYPE_CHAR:
      return HandleKind::character;
    default:
      return HandleKind::other;
  }
}

ReadResult windowsRead(Handle handle, std::uint8_t* buffer, std::uint32_t capacity) {
  for (;;) {
    DWORD got = 0;
    if (ReadFile(nativeOf(handle), buffer, capacity, &got, nullptr)) return {got, 0, false};
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return {0, 0, true};
    if (error == ERROR_NO_DATA && isPipe(handle)) {
      Sleep(pipeWaitMs);
      continue;
    }
    return {0, static_cast<std::int32_t>(error), false};
  }
}

std::int32_t windowsWrite(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
  return writeAll(bytes, count, [handle](const std::uint8_t* part, std::uint32_t left) {
    return windows::writeOnce(handle, part, left);
  });
}

void windowsClose(Handle handle) {
  CloseHandle(nativeOf(handle));
}

constexpr StreamOperations windowsTable{windowsStandardHandle, windowsKindOf, windowsRead,
                                        windowsWrite, windowsClose};

}  // namespace

const StreamOperations& standardStreams() {
  return windowsTable;
}

}  // namespace max3::platform
