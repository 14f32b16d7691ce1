/*
 * Leaves the reset itself to the platform layer, supplying only the control word.
 */
#include "channel/floating_point.h"

#include "platform/platform.h"

namespace max3 {

void resetFpu() {
  platform::resetFpu(unitControlWord);
}

}  // namespace max3
