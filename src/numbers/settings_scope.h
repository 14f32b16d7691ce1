// The numbers inside another program, whose floating-point settings may
// be any: the x87 unit computes one operation at a time under a UnitScope.
// Where the caller's control word is not the numbers' own (a 64-bit
// significand, round to nearest, every fault masked), the numbers' is
// loaded for the operation, and the caller's control word and flags are
// put back after it. The common paths of reading and writing compute in
// integers and never meet the unit; the library reads in integers alone
// (parseRealToStoreInIntegers), never by the double unit, whose results
// would depend on the caller's settings.
//
// The compiler does not know that a unit's settings change its results, so
// each operand goes into an operation through fence(), after the scope has
// loaded the settings, and each result comes out through fence() before the
// scope puts the caller's back: those empty instructions, kept in their
// order, keep the operation between the two.
#pragma once

#include <cstdint>

#include "unit_settings.h"

namespace max3 {

template <class Value>
inline void fence(Value& value) {
  __asm__ volatile("" : "+m"(value) : : "memory");
}
template <class Value, class... Values>
inline void fence(Value& first, Values&... rest) {
  fence(first);
  fence(rest...);
}

#if defined(__x86_64__) || defined(__i386__)
class UnitScope {
 public:
  UnitScope() noexcept {
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control) : : "memory");
    if ((control & controls) != (unitControlWord & controls)) [[unlikely]] {
      // fnstenv also masks every fault; the numbers' own word follows.
      __asm__ volatile("fnstenv %0\n\tfldcw %1" : "=m"(saved_) : "m"(unitControlWord) : "memory");
      loaded_ = true;
    }
  }
  ~UnitScope() {
    if (loaded_) [[unlikely]] {
      // The caller's control word and flags back, and the unit's registers
      // as they are now: a 32-bit program may hold a double there, on its
      // way between a call and its caller, which the tags that the
      // environment held at the start would mark empty.
      Environment now{};
      __asm__ volatile("fnstenv %0" : "=m"(now) : : "memory");
      now.control = saved_.control;
      now.status = static_cast<std::uint16_t>((now.status & ~flags) | (saved_.status & flags));
      __asm__ volatile("fldenv %0" : : "m"(now) : "memory");
    }
  }
  UnitScope(const UnitScope&) = delete;
  UnitScope& operator=(const UnitScope&) = delete;

 private:
  // The control word's precision, rounding and masks; its other bits do
  // nothing.
  static constexpr std::uint16_t controls = 0x0F3F;
  // The status word's exception flags, stack fault and error summary.
  static constexpr std::uint16_t flags = 0x00FF;
  // The environment the unit stores: the control, status and tag words,
  // each in four bytes, then where the last instruction and operand were.
  struct Environment {
    std::uint16_t control;
    std::uint16_t controlHigh;
    std::uint16_t status;
    std::uint16_t statusHigh;
    std::uint8_t rest[20];
  };
  static_assert(sizeof(Environment) == 28);
  Environment saved_{};
  bool loaded_ = false;
};
#endif

}  // namespace max3
