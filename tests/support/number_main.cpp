// The number tests run under the floating-point settings the program loads
// at start-up, and nothing else of it.
#include <gtest/gtest.h>

#include "platform.h"
#include "unit_settings.h"

namespace {

class FloatingPointEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { max3::platform::resetFpu(max3::unitControlWord); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new FloatingPointEnvironment);
  return RUN_ALL_TESTS();
}
