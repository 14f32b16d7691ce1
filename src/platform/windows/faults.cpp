// Structured exceptions that nothing inside took, turned into fault records.
#include <windows.h>

#include "handler_visible.h"
#include "platform.h"

namespace max3::platform {
namespace {

// Read by the handler: a lock-free atomic.
HandlerVisible<FaultHandler> faultHandler{nullptr};
LONG handlingFault = 0;

struct CodeKind {
  DWORD code;
  FaultKind kind;
};

constexpr CodeKind codeKinds[] = {
    {EXCEPTION_INT_DIVIDE_BY_ZERO, FaultKind::integerDivideByZero},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, FaultKind::arrayBounds},
    {EXCEPTION_INT_OVERFLOW, FaultKind::integerOverflow},
    {EXCEPTION_FLT_INVALID_OPERATION, FaultKind::floatInvalid},
    {EXCEPTION_FLT_STACK_CHECK, FaultKind::floatStackCheck},
    {EXCEPTION_FLT_INEXACT_RESULT, FaultKind::floatInexact},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, FaultKind::floatDivideByZero},
    {EXCEPTION_FLT_OVERFLOW, FaultKind::floatOverflow},
    {EXCEPTION_FLT_UNDERFLOW, FaultKind::floatUnderflow},
    {EXCEPTION_FLT_DENORMAL_OPERAND, FaultKind::floatDenormal},
    {EXCEPTION_ACCESS_VIOLATION, FaultKind::accessViolation},
    {EXCEPTION_PRIV_INSTRUCTION, FaultKind::privilegedInstruction},
    {EXCEPTION_ILLEGAL_INSTRUCTION, FaultKind::illegalInstruction},
    {EXCEPTION_IN_PAGE_ERROR, FaultKind::inPageError},
    {EXCEPTION_BREAKPOINT, FaultKind::breakpoint},
    {static_cast<DWORD>(0xC000013A), FaultKind::controlC},  // STATUS_CONTROL_C_EXIT
    {EXCEPTION_STACK_OVERFLOW, FaultKind::stackOverflow},
};

FaultRecord recordOf(const EXCEPTION_RECORD& exception) {
  FaultRecord record;
  record.code = exception.ExceptionCode;
  record.address = reinterpret_cast<std::uintptr_t>(exception.ExceptionAddress);
  for (const CodeKind& entry : codeKinds) {
    if (entry.code == exception.ExceptionCode) record.kind = entry.kind;
  }
  if (record.kind == FaultKind::accessViolation && exception.NumberParameters >= 2) {
    record.write = exception.ExceptionInformation[0] != 0;
    record.accessed = exception.ExceptionInformation[1];
  }
  return record;
}

[[noreturn]] void report(const FaultRecord& record) {
  // A fault while reporting one: nothing more can be said.
  if (InterlockedExchange(&handlingFault, 1) != 0) terminateProcess(1);
  faultHandler(record);
  terminateProcess(1);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
  report(recordOf(*pointers->ExceptionRecord));
}

// A stack overflow leaves too little stack for the report, whatever the
// guarantee: a thread made at start-up, with a stack of its own, writes it
// while the faulting thread waits.
FaultRecord overflowRecord;
HANDLE overflowSignal = nullptr;
HANDLE reporterReady = nullptr;

// Started before the program runs on, so that no exit ever meets a thread
// that is still starting.
DWORD WINAPI reportOverflows(void*) {
  SetEvent(reporterReady);
  WaitForSingleObject(overflowSignal, INFINITE);
  report(overflowRecord);
}

LONG WINAPI onStackOverflow(EXCEPTION_POINTERS* pointers) {
  if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  overflowRecord = recordOf(*pointers->ExceptionRecord);
  SetEvent(overflowSignal);
  for (;;)
    Sleep(INFINITE);
}

}  // namespace

bool installFaultHandlers(FaultHandler handler) {
  faultHandler = handler;
  // No message box for a fault: the report is the program's own. The modes
  // the process inherited stay.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(onUnhandledException);
  // Room for the handler after a stack overflow has used up the stack.
  ULONG guarantee = 16 * 1024;
  const bool guaranteed = SetThreadStackGuarantee(&guarantee) != 0;
  overflowSignal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  reporterReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (overflowSignal == nullptr || reporterReady == nullptr) return false;
  const HANDLE reporter = CreateThread(nullptr, 256 * 1024, reportOverflows, nullptr, 0, nullptr);
  if (reporter == nullptr) return false;
  CloseHandle(reporter);
  WaitForSingleObject(reporterReady, INFINITE);
  return AddVectoredExceptionHandler(1, onStackOverflow) != nullptr && guaranteed;
}

// A write to a pipe whose reader has gone fails with its code; nothing ends
// the process.
bool keepAliveOnBrokenPipe() {
  return true;
}

// With a debugger attached the unhandled-failure filter answers "continue
// the search" (the filter set above is then never called): the debugger is
// to see the failure.
bool platformTakesUnhandledFailures() {
  return IsDebuggerPresent() != 0;
}

// The code language exceptions travel with in the platform's own
// programs of this kind, which debuggers show as such.
constexpr DWORD unhandledFailureCode = 0x0EEDFADE;

[[noreturn]] void raiseToPlatform() {
  RaiseException(unhandledFailureCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  terminateProcess(1);  // should a debugger continue it all the same
}

}  // namespace max3::platform
