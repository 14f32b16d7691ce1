// The floating-point unit's settings: the x87 unit where the extended
// arithmetic runs on it, the SSE unit's for doubles; elsewhere only the
// rounding of doubles matters, and it is set to nearest.
#include "platform/platform.h"

#if !defined(__x86_64__) && !defined(__i386__)
#include <cfenv>
#endif

namespace max3::platform {

#if defined(__x86_64__) || defined(__i386__)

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

#else

void resetFloatingPointUnit(std::uint16_t controlWord) {
  static_cast<void>(controlWord);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
}

std::uint16_t floatingPointControlWord() {
  return 0;
}

#endif

}  // namespace max3::platform
