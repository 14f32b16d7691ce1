// The floating-point unit: the x87 unit's control word where the extended
// arithmetic runs on it, and the SSE unit's settings for doubles; elsewhere
// only the rounding of doubles matters, and it is set to nearest.
#include "platform/platform.h"

#if !defined(__x86_64__) && !defined(__i386__)
#include <cfenv>
#endif

namespace max3::platform {

#if defined(__x86_64__) || defined(__i386__)

void resetFpu(std::uint16_t controlWord) {
  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(controlWord));
#if defined(__SSE2__)
  // The SSE unit computes the doubles' comparisons: all faults masked, nearest.
  const std::uint32_t sseControl = 0x1F80;
  __asm__ volatile("ldmxcsr %0" : : "m"(sseControl));
#endif
}

std::uint16_t fpuControlWord() {
  std::uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

#else

void resetFpu(std::uint16_t controlWord) {
  static_cast<void>(controlWord);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
}

std::uint16_t fpuControlWord() {
  return 0;
}

#endif

}  // namespace max3::platform
