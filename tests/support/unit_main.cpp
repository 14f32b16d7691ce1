// Unit tests run with the failure model in place, as the program's code does.
#include <gtest/gtest.h>

#include "channel/floating_point.h"
#include "channel/text_channel.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace {

class FailureModelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    max3::platform::snapshotModules();
    max3::resetFpu();
    max3::prepareChannels(max3::platform::standardStreams());
    max3::setupFailureModel();
  }
  void TearDown() override { max3::takeDownFailureModel(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new FailureModelEnvironment);
  return RUN_ALL_TESTS();
}
