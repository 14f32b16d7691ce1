// A write that the system takes in parts, as both platforms' stream layers
// deliver it: every byte once, in order, from where each part stopped; a
// part that takes none is asked again; a failing part ends it with its code.
#include "write_all.h"
#include "support/sample_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace max3::platform {
namespace {

const std::string& sample = testing::sampleOutput;

std::int32_t writeInParts(const std::vector<WriteOnce>& parts, std::string& written) {
  std::size_t next = 0;
  return writeAll(reinterpret_cast<const std::uint8_t*>(sample.data()),
                  static_cast<std::uint32_t>(sample.size()),
                  [&](const std::uint8_t* bytes, std::uint32_t count) {
                    WriteOnce part = next < parts.size() ? parts[next++] : WriteOnce{count, 0};
                    if (part.taken > count) part.taken = count;
                    written.append(reinterpret_cast<const char*>(bytes), part.taken);
                    return part;
                  });
}

TEST(WriteAll, PartsFollowEachOtherInOrder) {
  std::string written;
  EXPECT_EQ(writeInParts({{20, 0}, {0, 0}, {1, 0}, {7, 0}}, written), 0);
  EXPECT_EQ(written, sample);
}

TEST(WriteAll, AFailingPartEndsItWithItsCode) {
  std::string written;
  EXPECT_EQ(writeInParts({{5, 0}, {0, 28}}, written), 28);
  EXPECT_EQ(written, sample.substr(0, 5));
}

}  // namespace
}  // namespace max3::platform
