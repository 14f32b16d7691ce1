// The POSIX streams themselves, on real descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform.h"
#include "posix/error_codes.h"

namespace max3::platform {
namespace {

TEST(PosixStreams, KindOfADescriptor) {
  const int null = open("/dev/null", O_WRONLY);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(standardStreams().kindOf(null), HandleKind::character);
  EXPECT_EQ(standardStreams().kindOf(ends[0]), HandleKind::other);
  close(null);
  // The variable still holds the old number, and nothing has been opened since the close, so it
  // names no open descriptor.
  EXPECT_EQ(standardStreams().kindOf(null), HandleKind::unknown);
  close(ends[0]);
  close(ends[1]);
}

// An output of unknown kind is closed, so that the next open finds no
// descriptor there and fails again.
TEST(PosixStreams, ACloseClosesTheDescriptor) {
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_NE(null, -1);
  standardStreams().close(null);
  errno = 0;
  EXPECT_EQ(fcntl(null, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(PosixStreams, AWriteToANonBlockingPipeWaitsInsteadOfDroppingBytes) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Only the write end is made non-blocking, with its other flags kept; the reader's calls still
  // wait for data.
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  const std::string sent(1 << 20, 'x');  // far more than the pipe holds
  std::string received;
  // The reader needs its own thread: the write cannot finish until somebody drains the pipe.
  std::thread reader([&] {
    char buffer[4096];
    usleep(20000);  // let the writer meet a full pipe first
    ssize_t got;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, got);
  });
  EXPECT_EQ(standardStreams().write(ends[1], reinterpret_cast<const std::uint8_t*>(sent.data()),
                                    static_cast<std::uint32_t>(sent.size())),
            0);
  // Closing the write end must come before the join, since the reader's loop ends only when read
  // returns 0 at the end of the data.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received.size(), sent.size());
}

TEST(PosixStreams, AWriteToAPipeWithoutReaderFailsWithEpipe) {
  // By default SIGPIPE would end the whole test process at the write, before any error could be
  // returned.
  ASSERT_TRUE(keepAliveOnBrokenPipe());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const std::uint8_t byte = 'x';
  EXPECT_EQ(standardStreams().write(ends[1], &byte, 1), EPIPE);
  close(ends[1]);
}

// Opening a directory for reading succeeds; it is the read that fails, and its errno has to reach
// the result.
TEST(PosixStreams, ReadingADirectoryFails) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  std::uint8_t buffer[16];
  const ReadResult result = standardStreams().read(directory, buffer, sizeof buffer);
  EXPECT_EQ(result.error, EISDIR);
  close(directory);
}

struct CodeCase {
  int error;
  std::int32_t reported;
};

class ErrorCodes : public ::testing::TestWithParam<CodeCase> {};

// Only the errno values whose numbers the I/O messages give another meaning
// change; the rest pass unchanged.
TEST_P(ErrorCodes, AreTheErrnoValueUnlessItsNumberWouldLie) {
  EXPECT_EQ(posix::errorCodeOf(GetParam().error), GetParam().reported);
}

// The first four codes are changed and the rest come back as they were. EDQUOT and ECONNRESET are
// given by name because their numbers differ between Linux and macOS.
INSTANTIATE_TEST_SUITE_P(Codes, ErrorCodes,
                         ::testing::Values(CodeCase{EIO, 1117}, CodeCase{ENETDOWN, 10050},
                                           CodeCase{ENETUNREACH, 10051}, CodeCase{EISCONN, 10056},
                                           CodeCase{ENOENT, ENOENT}, CodeCase{ENOSPC, 28},
                                           CodeCase{EPIPE, 32}, CodeCase{EDQUOT, EDQUOT},
                                           CodeCase{EBADF, 9}, CodeCase{EISDIR, 21},
                                           CodeCase{ECONNRESET, ECONNRESET}));

TEST(PosixStreams, AReadThatFailsWithEioReportsTheDeviceError) {
  // A terminal's master side fails its reads with EIO once the other side has gone.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // The other side has to be opened once and closed again: on Linux, a master whose other side was
  // never opened waits for data instead of failing. The grantpt and unlockpt calls must come
  // before this open.
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  close(slave);
  std::uint8_t buffer[4];
  // This is the number errorCodeOf gives for EIO in the table above, so a failed read reports the
  // changed code and not the raw errno.
  EXPECT_EQ(standardStreams().read(master, buffer, sizeof buffer).error, 1117);
  close(master);
}

}  // namespace
}  // namespace max3::platform
