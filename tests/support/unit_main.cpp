// Unit tests run with the failure model in place, as the program's code does.
#include <gtest/gtest.h>

#include "failure.h"
#include "support/run_time.h"

namespace {

class FailureModelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { max3::testing::startRunTime(); }
  void TearDown() override { max3::takeDownFailureModel(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new FailureModelEnvironment);
  return RUN_ALL_TESTS();
}
