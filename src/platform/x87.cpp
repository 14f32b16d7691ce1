// The x87 floating-point unit, where the extended arithmetic runs.
#include "platform/platform.h"

namespace max3::platform {

void resetFloatingPointUnit(std::uint16_t controlWord) {
  // The SSE unit computes the doubles' comparisons: all faults masked, nearest.
  const std::uint32_t sseControl = 0x1F80;
  __asm__ volatile("fninit\n\tfldcw %0\n\tldmxcsr %1" : : "m"(controlWord), "m"(sseControl));
}

std::uint16_t floatingPointControlWord() {
  std::uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

}  // namespace max3::platform
