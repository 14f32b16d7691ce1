/*
 * Resets the floating-point unit by passing unitControlWord to the platform layer.
 */
#include "floating_point.h"

#include "platform.h"

namespace max3 {

// The platform:: qualifier is needed: plain resetFpu names this function, which takes no argument.
void resetFpu() {
  platform::resetFpu(unitControlWord);
}

}  // namespace max3
