// The number tests run under the floating-point settings the program loads
// at start-up, and nothing else of it.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// 64-bit significand, round to nearest, every fault masked: the extended
// value reads its faults from each operation and reports them as flags.
constexpr std::uint16_t numbersControlWord = 0x133F;

class FloatingPointEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { max3::platform::resetFpu(numbersControlWord); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new FloatingPointEnvironment);
  return RUN_ALL_TESTS();
}
