// The standard streams over POSIX descriptors 0, 1 and 2.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"
#include "posix/error_codes.h"
#include "write_all.h"

namespace max3::platform {
namespace posix {
namespace {

// errno values whose numbers the I/O messages give another meaning are
// reported as the Windows system error of the same condition.
struct CodeTranslation {
  int error;
  std::int32_t code;
};
constexpr CodeTranslation translatedCodes[] = {
    {EIO, 1117},           // ERROR_IO_DEVICE; 5 reads "File access denied"
    {ENETDOWN, 10050},     // WSAENETDOWN; 100 reads "Read beyond end of file"
    {ENETUNREACH, 10051},  // WSAENETUNREACH; 101 reads "Disk full"
    {EISCONN, 10056},      // WSAEISCONN; 106 reads "Invalid numeric input"
};

}  // namespace

std::int32_t errorCodeOf(int error) {
  for (const CodeTranslation& translation : translatedCodes) {
    if (translation.error == error) return translation.code;
  }
  return error;
}

}  // namespace posix

namespace {

using posix::errorCodeOf;

int descriptor(Handle handle) {
  return static_cast<int>(handle);
}

Handle posixStandardHandle(StandardStream stream, std::int32_t* error) {
  const int fd = static_cast<int>(stream);
  if (fcntl(fd, F_GETFD) == -1) {
    *error = errorCodeOf(errno);
    return invalidHandle;
  }
  return fd;
}

HandleKind posixKindOf(Handle handle) {
  struct stat status {};
  if (fstat(descriptor(handle), &status) != 0) return HandleKind::unknown;
  return S_ISCHR(status.st_mode) ? HandleKind::character : HandleKind::other;
}

// A stream the parent left non-blocking: wait until it is ready instead of
// losing the bytes.
bool waitUntilReady(Handle handle, short events) {
  pollfd entry{descriptor(handle), events, 0};
  while (poll(&entry, 1, -1) == -1) {
    if (errno != EINTR) return false;
  }
  return true;
}

ReadResult posixRead(Handle handle, std::uint8_t* buffer, std::uint32_t capacity) {
  for (;;) {
    const ssize_t got = ::read(descriptor(handle), buffer, capacity);
    if (got >= 0) return {static_cast<std::uint32_t>(got), 0, false};
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(handle, POLLIN)) continue;
    return {0, errorCodeOf(errno), false};
  }
}

// One write: the bytes it took; none, to be asked again, when a signal came
// first or a non-blocking stream was full and is now ready.
WriteOnce posixWriteOnce(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
  const ssize_t put = ::write(descriptor(handle), bytes, count);
  if (put > 0) return {static_cast<std::uint32_t>(put), 0};
  if (put == -1 && errno == EINTR) return {};
  if (put == -1 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReady(handle, POLLOUT)) {
    return {};
  }
  return {0, errorCodeOf(put == 0 ? EIO : errno)};
}

std::int32_t posixWrite(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
  return writeAll(bytes, count, [handle](const std::uint8_t* part, std::uint32_t left) {
    return posixWriteOnce(handle, part, left);
  });
}

void posixClose(Handle handle) {
  ::close(descriptor(handle));
}

constexpr StreamOperations posixTable{posixStandardHandle, posixKindOf, posixRead, posixWrite,
                                      posixClose};

}  // namespace

const StreamOperations& standardStreams() {
  return posixTable;
}

}  // namespace max3::platform
