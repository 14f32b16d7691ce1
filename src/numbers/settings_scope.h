// The caller's floating-point settings, set aside for one call of the
// numbers from another program. The numbers compute under their own (the
// x87 unit: a 64-bit significand, round to nearest, every fault masked; the
// double unit: nearest, every fault masked, no flush to zero): where the
// caller's differ, they are loaded for the call and the caller's settings,
// flags included, are put back when it ends. Where the caller's are the
// numbers' own, nothing is loaded, and the call costs a read of each
// control register and a comparison. Each register is read and written
// with a compiler barrier, and the work between lies in calls to other
// files, so the compiler cannot move an operation across the change.
#pragma once

#include <cstdint>

#include "unit_settings.h"

namespace max3 {

class SettingsScope {
 public:
  SettingsScope() noexcept { enter(); }
  ~SettingsScope() { leave(); }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

 private:
#if defined(__i386__) || (defined(__x86_64__) && !MAX3_SOFT_EXTENDED)
  // The x87 control word's precision, rounding and masks; the other bits
  // do nothing.
  static constexpr std::uint16_t x87Controls = 0x0F3F;
  // The environment the unit stores: the control word, the status word and
  // the tag word, each in four bytes, then where the last instruction and
  // operand were.
  struct X87Environment {
    std::uint16_t control;
    std::uint16_t controlHigh;
    std::uint16_t status;
    std::uint16_t statusHigh;
    std::uint8_t rest[20];
  };
  static_assert(sizeof(X87Environment) == 28);
  // The status word's exception flags, stack fault and error summary.
  static constexpr std::uint16_t x87Flags = 0x00FF;
  X87Environment x87_;
  bool x87Loaded_ = false;
#endif
#if defined(__SSE2__)
  // MXCSR's control bits: flush to zero, rounding, masks, denormals are
  // zero; its low six bits are the flags.
  static constexpr std::uint32_t sseControls = 0xFFC0;
  static constexpr std::uint32_t sseOwn = 0x1F80;
  std::uint32_t mxcsr_ = 0;
  bool sseLoaded_ = false;
#elif defined(__aarch64__)
  // FPCR's trap enables, rounding mode, flush to zero and default NaN.
  static constexpr std::uint64_t fpcrControls =
      0x9F00 | std::uint64_t{3} << 22 | std::uint64_t{1} << 24 | std::uint64_t{1} << 25;
  std::uint64_t fpcr_ = 0;
  std::uint64_t fpsr_ = 0;
  bool loaded_ = false;
#elif defined(__s390x__)
  // The floating-point control register's masks (bits 31-27) and binary
  // rounding mode (bits 2-0).
  static constexpr std::uint32_t fpcControls = 0xF8000007;
  std::uint32_t fpc_ = 0;
  bool loaded_ = false;
#endif

  void enter() noexcept {
#if defined(__i386__) || (defined(__x86_64__) && !MAX3_SOFT_EXTENDED)
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control) : : "memory");
    if ((control & x87Controls) != (unitControlWord & x87Controls)) [[unlikely]] {
      // fnstenv also masks every fault; the numbers' own word follows.
      __asm__ volatile("fnstenv %0\n\tfldcw %1" : "=m"(x87_) : "m"(unitControlWord) : "memory");
      x87Loaded_ = true;
    }
#endif
#if defined(__SSE2__)
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr_) : : "memory");
    if ((mxcsr_ & sseControls) != sseOwn) [[unlikely]] {
      const std::uint32_t own = sseOwn | (mxcsr_ & 0x3F);
      __asm__ volatile("ldmxcsr %0" : : "m"(own) : "memory");
      sseLoaded_ = true;
    }
#elif defined(__aarch64__)
    std::uint64_t control;
    __asm__ volatile("mrs %0, fpcr" : "=r"(control) : : "memory");
    if ((control & fpcrControls) != 0) [[unlikely]] {
      fpcr_ = control;
      __asm__ volatile("mrs %0, fpsr" : "=r"(fpsr_));
      const std::uint64_t own = control & ~fpcrControls;
      __asm__ volatile("msr fpcr, %0" : : "r"(own) : "memory");
      loaded_ = true;
    }
#elif defined(__s390x__)
    std::uint32_t control;
    __asm__ volatile("efpc %0" : "=d"(control) : : "memory");
    if ((control & fpcControls) != 0) [[unlikely]] {
      fpc_ = control;
      const std::uint32_t own = control & ~fpcControls;
      __asm__ volatile("sfpc %0" : : "d"(own) : "memory");
      loaded_ = true;
    }
#endif
  }

  void leave() noexcept {
#if defined(__i386__) || (defined(__x86_64__) && !MAX3_SOFT_EXTENDED)
    if (x87Loaded_) [[unlikely]] {
      // The caller's control word and flags back, and the unit's registers
      // as they are now: a 32-bit program may hold a double there, in
      // flight between the call and its caller, which the tags that the
      // environment held at the start would mark empty.
      X87Environment now;
      __asm__ volatile("fnstenv %0" : "=m"(now) : : "memory");
      now.control = x87_.control;
      now.status = static_cast<std::uint16_t>((now.status & ~x87Flags) | (x87_.status & x87Flags));
      __asm__ volatile("fldenv %0" : : "m"(now) : "memory");
    }
#endif
#if defined(__SSE2__)
    if (sseLoaded_) [[unlikely]] {
      __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
    }
#elif defined(__aarch64__)
    if (loaded_) [[unlikely]] {
      __asm__ volatile("msr fpcr, %0\n\tmsr fpsr, %1" : : "r"(fpcr_), "r"(fpsr_) : "memory");
    }
#elif defined(__s390x__)
    if (loaded_) [[unlikely]] {
      __asm__ volatile("sfpc %0" : : "d"(fpc_) : "memory");
    }
#endif
  }
};

}  // namespace max3
