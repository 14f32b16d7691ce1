// Synchronous fault signals turned into fault records.
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__aarch64__)
#include <asm/sigcontext.h>
#endif

#include <cstdlib>
#include <cstring>

#include "handler_visible.h"
#include "platform.h"
#include "posix/fault_records.h"

namespace max3::platform {

namespace posix {

AccessSyndrome accessSyndromeIn(const unsigned char* area, std::size_t size) {
  std::size_t at = 0;
  while (at + recordHeadSize <= size) {
    std::uint32_t magic = 0;
    std::uint32_t length = 0;
    std::memcpy(&magic, area + at, sizeof magic);
    std::memcpy(&length, area + at + sizeof magic, sizeof length);
    if (magic == 0 || length < recordHeadSize || length > size - at) break;
    if (magic == syndromeRecordMagic) {
      if (length != syndromeRecordSize) break;
      std::uint64_t syndrome = 0;
      std::memcpy(&syndrome, area + at + recordHeadSize, sizeof syndrome);
      // Data aborts from a lower and from the same level; bit 6 is WnR.
      const std::uint64_t exceptionClass = (syndrome >> 26) & 0x3F;
      if (exceptionClass != 0x24 && exceptionClass != 0x25) break;
      return (syndrome & (1u << 6)) != 0 ? AccessSyndrome::write : AccessSyndrome::read;
    }
    at += length;
  }
  return AccessSyndrome::unknown;
}

}  // namespace posix

namespace {

// Read by the handler: a lock-free atomic.
HandlerVisible<FaultHandler> faultHandler{nullptr};
volatile sig_atomic_t handlingFault = 0;

// Big enough for the report of a stack overflow, which runs here.
alignas(64) unsigned char alternateStack[64 * 1024];

// A fault this close to the stack pointer hit the stack's guard region.
constexpr std::uintptr_t stackGuardReach = std::uintptr_t{64} * 1024;

FaultKind kindOfFloatingPoint(int code) {
  switch (code) {
    case FPE_INTDIV:
      return FaultKind::integerDivideByZero;
    case FPE_INTOVF:
      return FaultKind::integerOverflow;
    case FPE_FLTDIV:
      return FaultKind::floatDivideByZero;
    case FPE_FLTOVF:
      return FaultKind::floatOverflow;
    case FPE_FLTUND:
      return FaultKind::floatUnderflow;
    case FPE_FLTRES:
      return FaultKind::floatInexact;
    case FPE_FLTSUB:
      return FaultKind::arrayBounds;
    default:
      return FaultKind::floatInvalid;
  }
}

// Where the processor was: the faulting instruction, the stack pointer, and
// whether a memory access was a write.
#if defined(__x86_64__)
std::uintptr_t instructionOf(const ucontext_t* context) {
  return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
}
std::uintptr_t stackOf(const ucontext_t* context) {
  return static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
}
// Bit 1 of the page-fault error code tells a write from a read.
bool wasWrite(const ucontext_t* context, std::uintptr_t) {
  return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
}
#elif defined(__aarch64__)
std::uintptr_t instructionOf(const ucontext_t* context) {
  return context->uc_mcontext.pc;
}
std::uintptr_t stackOf(const ucontext_t* context) {
  return context->uc_mcontext.sp;
}
// The kernel's syndrome record says it for a data abort (bit 6, WnR); where
// there is none, the faulting load or store says it itself (bit 22, L). A
// fault on fetching the instruction (the accessed address is the program
// counter) is a read, and that instruction cannot be read to ask.
static_assert(posix::syndromeRecordMagic == ESR_MAGIC);
static_assert(posix::syndromeRecordSize == sizeof(esr_context));
static_assert(posix::recordHeadSize == sizeof(_aarch64_ctx));

bool wasWrite(const ucontext_t* context, std::uintptr_t accessed) {
  const posix::AccessSyndrome syndrome = posix::accessSyndromeIn(
      reinterpret_cast<const unsigned char*>(context->uc_mcontext.__reserved),
      sizeof context->uc_mcontext.__reserved);
  if (syndrome != posix::AccessSyndrome::unknown) return syndrome == posix::AccessSyndrome::write;
  const std::uintptr_t pc = context->uc_mcontext.pc;
  if (accessed - pc < 4) return false;
  std::uint32_t instruction;
  std::memcpy(&instruction, reinterpret_cast<const void*>(pc), 4);
  const bool loadOrStore = (instruction & 0x0A000000u) == 0x08000000u;
  return loadOrStore && (instruction & (1u << 22)) == 0;
}
#elif defined(__s390x__)
// The program status word holds the instruction address; register 15 is
// the stack pointer. Nothing the kernel passes tells a write from a read.
std::uintptr_t instructionOf(const ucontext_t* context) {
  return context->uc_mcontext.psw.addr;
}
std::uintptr_t stackOf(const ucontext_t* context) {
  return context->uc_mcontext.gregs[15];
}
bool wasWrite(const ucontext_t*, std::uintptr_t) {
  return false;
}
#else
std::uintptr_t instructionOf(const ucontext_t*) {
  return 0;
}
std::uintptr_t stackOf(const ucontext_t*) {
  return 0;
}
bool wasWrite(const ucontext_t*, std::uintptr_t) {
  return false;
}
#endif

FaultRecord recordOf(int signal, const siginfo_t* info, const ucontext_t* context) {
  FaultRecord record;
  record.address = instructionOf(context);
  switch (signal) {
    case SIGFPE:
      record.kind = kindOfFloatingPoint(info->si_code);
      break;
    case SIGILL:
      record.kind = info->si_code == ILL_PRVOPC ? FaultKind::privilegedInstruction
                                                : FaultKind::illegalInstruction;
      break;
    case SIGBUS:
      record.kind = FaultKind::inPageError;
      break;
    case SIGTRAP:
      record.kind = FaultKind::breakpoint;
      break;
    default: {
      const auto accessed = reinterpret_cast<std::uintptr_t>(info->si_addr);
      const std::uintptr_t stack = stackOf(context);
      const bool nearStack =
          accessed + stackGuardReach >= stack && accessed < stack + stackGuardReach;
      if (info->si_code != SI_KERNEL && nearStack) {
        record.kind = FaultKind::stackOverflow;
      } else {
        record.kind = FaultKind::accessViolation;
        record.write = wasWrite(context, accessed);
        record.accessed = accessed;
      }
      break;
    }
  }
  return record;
}

void onFault(int signal, siginfo_t* info, void* context) {
  // Sent by kill or raise, not caused by an instruction: no fault to report.
  // The signal takes its default action, as if nothing had been installed.
  if (info->si_code <= 0) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    if (sigaction(signal, &fallback, nullptr) != 0 || raise(signal) != 0) _exit(128 + signal);
    return;
  }
  if (handlingFault != 0) _exit(1);  // a fault while reporting one: nothing more can be said
  handlingFault = 1;
  faultHandler(recordOf(signal, info, static_cast<const ucontext_t*>(context)));
  _exit(1);
}

}  // namespace

bool installFaultHandlers(FaultHandler handler) {
  faultHandler = handler;
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  // Without an alternate stack the handlers still run, on the faulting
  // thread's own; only a stack overflow then cannot be reported.
  const bool haveStack = sigaltstack(&stack, nullptr) == 0;
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER | (haveStack ? SA_ONSTACK : 0);
  sigemptyset(&action.sa_mask);
  bool installed = haveStack;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
    if (sigaction(signal, &action, nullptr) != 0) installed = false;
  }
  return installed;
}

bool keepAliveOnBrokenPipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGPIPE, &action, nullptr) == 0;
}

// No system here hands an unhandled failure to a debugger of its own accord.
bool platformTakesUnhandledFailures() {
  return false;
}

[[noreturn]] void raiseToPlatform() {
  std::abort();
}

}  // namespace max3::platform
