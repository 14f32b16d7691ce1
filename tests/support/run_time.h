// The program's start-up as the unit tests have it: module snapshot,
// floating-point settings, both channels over the system's streams, and the
// failure model in place.
#pragma once

#include "failure.h"
#include "floating_point.h"
#include "platform.h"
#include "text_channel.h"

namespace max3::testing {

inline void startRunTime() {
  platform::snapshotModules();
  resetFpu();
  prepareChannels(platform::standardStreams());
  setupFailureModel();
}

}  // namespace max3::testing
