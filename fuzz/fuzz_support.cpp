// Every fuzz target starts with the failure model in place, as the program does.
#include "failure.h"
#include "floating_point.h"
#include "platform.h"
#include "text_channel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  max3::platform::snapshotModules();
  max3::resetFpu();
  max3::prepareChannels(max3::platform::standardStreams());
  max3::setupFailureModel();
  return 0;
}
