// The program's start-up as the unit tests have it: module snapshot,
// floating-point settings, both channels over the system's streams, and the
// failure model in place.
#pragma once

#include "channel/floating_point.h"
#include "channel/text_channel.h"
#include "failure/failure.h"
#include "platform/platform.h"

namespace max3::testing {

inline void startRunTime() {
  platform::snapshotModules();
  resetFpu();
  prepareChannels(platform::standardStreams());
  setupFailureModel();
}

}  // namespace max3::testing
