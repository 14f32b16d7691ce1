// Failures: the class tree rooted at TObject and Exception, their fixed
// messages, checkIo, the floating-point settings and the mapping of platform
// faults.
//
// A failure travels as a C++ exception: a pointer to the failure object,
// thrown with its most derived type, so that `catch (EMathError* f)` takes
// every failure below EMathError. The handler that finishes with a failure
// releases it (FailureHolder); the pre-made memory failures survive that.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace max3 {

class TObject {
 public:
  virtual ~TObject() = default;
  virtual const char* className() const { return "TObject"; }
  [[noreturn]] virtual void throwSelf() { throw this; }
};

// Room for the longest message: the access-violation text with a module
// name of 260 characters.
inline constexpr std::size_t maxMessageLength = 400;

class Exception : public TObject {
 public:
  // The text is copied into the failure, cut at maxMessageLength.
  explicit Exception(std::u16string_view text) : message(keep(text)) {}
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  const char* className() const override { return "Exception"; }
  [[noreturn]] void throwSelf() override { throw this; }

 private:
  std::u16string_view keep(std::u16string_view text) {
    const std::size_t length = text.copy(text_, maxMessageLength);
    return {text_, length};
  }
  char16_t text_[maxMessageLength];

 public:
  const std::u16string_view message;
  const void* raiseAddress = nullptr;
  bool releasable = true;  // clear for the pre-made failures while the system runs
};

#define MAX3_FAILURE_CLASS(Name, Base)                       \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* className() const override { return #Name; } \
    [[noreturn]] void throwSelf() override { throw this; }   \
  }

MAX3_FAILURE_CLASS(EHeapException, Exception);
MAX3_FAILURE_CLASS(EOutOfMemory, EHeapException);
MAX3_FAILURE_CLASS(EInvalidPointer, EHeapException);

class EInOutError : public Exception {
 public:
  EInOutError(std::u16string_view text, std::int32_t code) : Exception(text), errorCode(code) {}
  const char* className() const override { return "EInOutError"; }
  [[noreturn]] void throwSelf() override { throw this; }

  const std::int32_t errorCode;
};

class EExternal : public Exception {
 public:
  using Exception::Exception;
  const char* className() const override { return "EExternal"; }
  [[noreturn]] void throwSelf() override { throw this; }

  platform::FaultRecord faultRecord{};
};

MAX3_FAILURE_CLASS(EExternalException, EExternal);
MAX3_FAILURE_CLASS(EIntError, EExternal);
MAX3_FAILURE_CLASS(EDivByZero, EIntError);
MAX3_FAILURE_CLASS(ERangeError, EIntError);
MAX3_FAILURE_CLASS(EIntOverflow, EIntError);
MAX3_FAILURE_CLASS(EMathError, EExternal);
MAX3_FAILURE_CLASS(EInvalidOp, EMathError);
MAX3_FAILURE_CLASS(EZeroDivide, EMathError);
MAX3_FAILURE_CLASS(EOverflow, EMathError);
MAX3_FAILURE_CLASS(EUnderflow, EMathError);
MAX3_FAILURE_CLASS(EAccessViolation, EExternal);
MAX3_FAILURE_CLASS(EPrivilege, EExternal);
MAX3_FAILURE_CLASS(EStackOverflow, EExternal);
MAX3_FAILURE_CLASS(EControlC, EExternal);
MAX3_FAILURE_CLASS(EInvalidCast, Exception);
MAX3_FAILURE_CLASS(EVariantError, Exception);
MAX3_FAILURE_CLASS(EAssertionFailed, Exception);
MAX3_FAILURE_CLASS(EIntfCastError, Exception);
MAX3_FAILURE_CLASS(ESafecallException, Exception);
MAX3_FAILURE_CLASS(EMonitor, Exception);
MAX3_FAILURE_CLASS(EMonitorLockException, EMonitor);
MAX3_FAILURE_CLASS(ENoMonitorSupportException, EMonitor);

#undef MAX3_FAILURE_CLASS

// Run-time error kinds.
enum FailureKind : std::uint8_t {
  kindIoError = 0,
  kindOutOfMemory = 1,
  kindInvalidPointer = 2,
  kindDivByZero = 3,
  kindRangeError = 4,
  kindIntOverflow = 5,
  kindInvalidOp = 6,
  kindZeroDivide = 7,
  kindOverflow = 8,
  kindUnderflow = 9,
  kindAccessViolation = 11,
  kindPrivilege = 12,
  kindControlC = 13,
  kindStackOverflow = 14,
  kindExternalException = 22,
  lastTabledKind = 26,
};

struct FailureKindEntry {
  const char* className;
  std::u16string_view message;
  std::uint8_t runErrorNumber;
  Exception* (*make)(std::u16string_view message);
};
// Indexed by kind, 1 to 26 (entry 0 is the I/O error road and has no class).
extern const FailureKindEntry failureKindTable[lastTabledKind + 1];

// The message of an EInOutError for `code`, built in `buffer` when it is the
// generic "I/O error %d"; safe in a fault handler.
struct IoMessageBuffer {
  char16_t text[32];
};
std::u16string_view ioMessage(std::int32_t code, IoMessageBuffer& buffer);

// Raises EInOutError for a pending I/O error, after clearing it.
void checkIo();

// Raises the failure of `kind` (only its low 7 bits count) at `address`.
// With the hooks empty it ends the process with the run-error line instead.
[[noreturn]] void raiseRunError(std::uint8_t kind, const void* address);

// Gives `failure` its raise address and throws it.
[[noreturn]] void raiseFailure(Exception* failure, const void* address);

// Gives a finished failure back; the pre-made ones stay.
void releaseFailure(TObject* failure);

// Owns a caught failure for the length of its handler.
class FailureHolder {
 public:
  explicit FailureHolder(TObject* failure) : failure_(failure) {}
  ~FailureHolder() { releaseFailure(failure_); }
  FailureHolder(const FailureHolder&) = delete;
  FailureHolder& operator=(const FailureHolder&) = delete;

 private:
  TObject* failure_;
};

// Platform faults.
std::uint8_t classifyFault(std::uint32_t code);
std::uint8_t faultRunErrorNumber(std::uint32_t code);
// The message a fault's failure carries, built in `buffer`; safe in a fault handler.
struct FaultMessageBuffer {
  char16_t text[maxMessageLength];
};
std::u16string_view faultMessage(const platform::FaultRecord& record, FaultMessageBuffer& buffer);
Exception* makeFaultFailure(const platform::FaultRecord& record);

// Floating-point settings: invalid operation, division by zero and overflow
// fault; denormal, underflow and precision are masked; 64-bit significand;
// round to nearest. The unit itself runs with every fault masked, and the
// extended value type raises the three unmasked faults at the operation that
// causes them.
inline constexpr std::uint16_t defaultControlWord = 0x1332;
void resetFpu();

// The pre-made memory failures.
extern EOutOfMemory* outOfMemoryFailure;
extern EInvalidPointer* invalidPointerFailure;

// The process-wide hooks, installed by setupFailureModel and emptied by
// takeDownFailureModel; with them empty the guard roads apply.
struct FailureHooks {
  Exception* (*makeRunErrorFailure)(std::uint8_t kind) = nullptr;
  void (*reportUnhandled)(TObject* failure, const void* address) = nullptr;  // does not return
  std::uint8_t (*findFaultKind)(std::uint32_t code) = nullptr;
  Exception* (*makeFaultFailure)(const platform::FaultRecord& record) = nullptr;
};
extern FailureHooks failureHooks;

void setupFailureModel();
void takeDownFailureModel();

}  // namespace max3
