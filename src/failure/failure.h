// Failures: the class tree rooted at TObject and Exception, what a failure
// carries, checkIo, and how arithmetic flags and platform faults become
// failures.
//
// A failure is a value. It is thrown by value and caught by reference
// (`catch (const Failure& failure)`); a handler that names a class takes a
// failure of that class or of any class below it, which it asks with isA.
// Raising one takes one block from the heap, the C++ run-time's exception
// object (the failure behind the run-time's own header), given back when the
// handler that takes it ends. Where the heap has none, the Linux run-time
// takes it from its emergency pool; MinGW-w64's was seen to ask the heap
// again and again until the stack overflowed, so the test of it runs on
// Linux only. The first failure of a run also has the C++ run-time take
// blocks of its own to search the program's unwinding tables (2 on Linux, 1
// of them kept to the end; 16 on Windows, 11 kept). Nothing else on the
// failure path, and nothing on the byte path, takes memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numbers.h"
#include "platform.h"

namespace max3 {

// The class tree; classTable in failure_kinds.cpp gives each its name and base.
enum class FailureClass : std::uint8_t {
  TObject,
  Exception,
  EHeapException,
  EOutOfMemory,
  EInvalidPointer,
  EInOutError,
  EExternal,
  EExternalException,
  EIntError,
  EDivByZero,
  ERangeError,
  EIntOverflow,
  EMathError,
  EInvalidOp,
  EZeroDivide,
  EOverflow,
  EUnderflow,
  EAccessViolation,
  EPrivilege,
  EStackOverflow,
  EControlC,
  EInvalidCast,
  EVariantError,
  EAssertionFailed,
  EIntfCastError,
  ESafecallException,
  EMonitor,
  EMonitorLockException,
  ENoMonitorSupportException,
};

// The class's name, exactly as the user sees it.
const char* classNameOf(FailureClass type);
// Whether `type` is `base` or lies below it.
bool isA(FailureClass type, FailureClass base);

// Run-time error kinds, the index of failureKindTable. Kind 0 stands for the
// I/O error pending in pendingIoError, as does every kind above the table.
enum class FailureKind : std::uint8_t {
  ioError = 0,
  outOfMemory = 1,
  invalidPointer = 2,
  divByZero = 3,
  rangeError = 4,
  intOverflow = 5,
  invalidOp = 6,
  zeroDivide = 7,
  overflow = 8,
  underflow = 9,
  invalidCast = 10,
  accessViolation = 11,
  privilege = 12,
  controlC = 13,
  stackOverflow = 14,
  variantConversion = 15,
  variantOperation = 16,
  variantMethodCall = 17,
  variantCreation = 18,
  variantArgument = 19,
  variantIndex = 20,
  assertionFailed = 21,
  externalException = 22,
  intfCast = 23,
  safecall = 24,
  monitorLock = 25,
  noMonitorSupport = 26,
};
inline constexpr std::size_t failureKindCount = 27;  // kinds 0 to 26

struct FailureKindEntry {
  FailureClass type;
  std::u16string_view message;
  std::uint8_t runErrorNumber;
};
extern const FailureKindEntry failureKindTable[failureKindCount];

struct Failure {
  FailureClass type = FailureClass::Exception;
  FailureKind kind = FailureKind::ioError;  // where its message comes from
  std::int32_t errorCode = 0;               // EInOutError: its I/O error code
  bool fromFault = false;                   // made from faultRecord
  platform::FaultRecord faultRecord{};
  const void* raiseAddress = nullptr;
};

// Room for the longest message: the access-violation text with a module
// name of 260 characters.
inline constexpr std::size_t maxMessageLength = 400;

struct MessageText {
  char16_t text[maxMessageLength] = {};
  std::size_t length = 0;
  std::u16string_view view() const { return {text, length}; }
};
// The failure's message: its kind's text, the I/O message of its code, or
// the text made from its fault; empty for an object outside the tree.
MessageText messageOf(const Failure& failure);

// The message of an EInOutError for `code`, built in `buffer` when it is the
// generic "I/O error %d".
struct IoMessageBuffer {
  char16_t text[32] = {};
};
std::u16string_view ioMessage(std::int32_t code, IoMessageBuffer& buffer);

// Raises EInOutError for a pending I/O error, after clearing it.
void checkIo();

// Raises the failure of `kind` (only its low 7 bits count) at `address`.
// With the failure model not in place it ends the process with the
// run-error line instead.
[[noreturn]] void raiseRunError(std::uint8_t kind, const void* address);

// Raises the failure of the first fault in `flags` (invalid operation,
// division by zero, overflow) at the point of this call; nothing for none.
void raiseOnFlags(ArithmeticFlags flags);

// What the C++ run-time's std::bad_alloc stands for.
Failure outOfMemoryFailure();

// Platform faults, by the fault table, keyed by the platform's neutral fault
// kind. The system's fault code of each (the Windows code) is kept for the
// message of an external exception, which shows it, and for classifyFault.
FailureKind failureKindOfFault(platform::FaultKind fault);
std::uint32_t faultCodeOf(const platform::FaultRecord& record);
std::uint8_t classifyFault(std::uint32_t code);
// The run-error number of a fault, where no failure can be made of it.
std::uint8_t faultRunErrorNumber(const platform::FaultRecord& record);
// The failure of a fault, raised as if at the faulting instruction.
Failure makeFaultFailure(const platform::FaultRecord& record);

// From its set-up at start-up to its take-down at exit the failure model is
// in place: run-time errors become failures and escaping failures reports.
void setupFailureModel();
void takeDownFailureModel();
bool failureModelInPlace();

}  // namespace max3
