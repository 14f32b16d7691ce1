// The POSIX streams themselves, on real descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/platform.h"

namespace max3::platform {
namespace {

TEST(PosixStreams, KindOfADescriptor) {
  const int null = open("/dev/null", O_WRONLY);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(posixStreams().kindOf(null), HandleKind::character);
  EXPECT_EQ(posixStreams().kindOf(ends[0]), HandleKind::other);
  close(null);
  EXPECT_EQ(posixStreams().kindOf(null), HandleKind::unknown);
  close(ends[0]);
  close(ends[1]);
}

TEST(PosixStreams, AWriteToANonBlockingPipeWaitsInsteadOfDroppingBytes) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  const std::string sent(1 << 20, 'x');  // far more than the pipe holds
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    usleep(20000);  // let the writer meet a full pipe first
    ssize_t got;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, got);
  });
  EXPECT_EQ(posixStreams().write(ends[1], reinterpret_cast<const std::uint8_t*>(sent.data()),
                                 static_cast<std::uint32_t>(sent.size())),
            0);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received.size(), sent.size());
}

TEST(PosixStreams, AWriteToAPipeWithoutReaderFailsWithEpipe) {
  ignoreBrokenPipeSignal();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const std::uint8_t byte = 'x';
  EXPECT_EQ(posixStreams().write(ends[1], &byte, 1), EPIPE);
  close(ends[1]);
}

TEST(PosixStreams, ReadingADirectoryFails) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  std::uint8_t buffer[16];
  const ReadResult result = posixStreams().read(directory, buffer, sizeof buffer);
  EXPECT_EQ(result.error, EISDIR);
  close(directory);
}

}  // namespace
}  // namespace max3::platform
