#include "channel/floating_point.h"

#include "platform/platform.h"

namespace max3 {

void resetFpu() {
  platform::resetFpu(defaultControlWord | reportedFaultMasks);
}

}  // namespace max3
