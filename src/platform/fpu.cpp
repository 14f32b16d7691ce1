// The floating-point unit: the x87 unit's control word where the extended
// arithmetic runs on it, and the SSE unit's settings for doubles; elsewhere
// only the rounding of doubles matters, and it is set to nearest. A fault
// handler resets the unit too, so each is done by writing the registers
// themselves: the C library's floating-point environment calls are not
// safe in a signal handler.
#include "platform.h"

namespace max3::platform {

#if defined(__x86_64__) || defined(__i386__)

void resetFpu(std::uint16_t controlWord) {
  __asm__ volatile("fninit\n\tfldcw %0" : : "m"(controlWord));
#if defined(__SSE2__)
  // The SSE unit computes the doubles' comparisons and the quotients and
  // products a short token is read by: all faults masked, nearest.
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
#if defined(__aarch64__)
  // FPCR bits 23-22 are the rounding mode, 0 for nearest; FPSR holds the
  // flags.
  std::uint64_t control;
  __asm__ volatile("mrs %0, fpcr" : "=r"(control));
  control &= ~(std::uint64_t{3} << 22);
  __asm__ volatile("msr fpcr, %0\n\tmsr fpsr, xzr" : : "r"(control));
#elif defined(__s390x__)
  // The floating-point control register: the flags in bits 23-16, the data
  // exception code in bits 15-8, the rounding mode in bits 2-0 (0 for nearest).
  std::uint32_t control;
  __asm__ volatile("efpc %0" : "=d"(control));
  control &= ~std::uint32_t{0x00FFFF07};
  __asm__ volatile("sfpc %0" : : "d"(control));
#endif
  // Elsewhere a process starts with rounding to nearest, and nothing here
  // changes it.
}

std::uint16_t fpuControlWord() {
  return 0;
}

#endif

}  // namespace max3::platform
