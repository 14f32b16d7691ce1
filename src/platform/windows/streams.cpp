// The standard streams over the Windows standard handles. Error codes are
// GetLastError's values, unchanged: they are the codes the I/O messages were
// written for.
#include <windows.h>

#include "platform/platform.h"

namespace max3::platform {
namespace {

HANDLE nativeOf(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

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
  DWORD got = 0;
  if (ReadFile(nativeOf(handle), buffer, capacity, &got, nullptr)) return {got, 0, false};
  const DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE) return {0, 0, true};
  return {0, static_cast<std::int32_t>(error), false};
}

// A write may take fewer bytes than it was given: the rest follows.
std::int32_t windowsWrite(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
  while (count > 0) {
    DWORD put = 0;
    if (!WriteFile(nativeOf(handle), bytes, count, &put, nullptr)) {
      return static_cast<std::int32_t>(GetLastError());
    }
    if (put == 0) return ERROR_WRITE_FAULT;
    bytes += put;
    count -= put;
  }
  return 0;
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
