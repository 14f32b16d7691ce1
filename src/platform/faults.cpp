// Synchronous fault signals turned into fault records.
#include <signal.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/platform.h"

namespace max3::platform {
namespace {

FaultHandler faultHandler = nullptr;
volatile sig_atomic_t handlingFault = 0;

// Big enough for the report of a stack overflow, which runs here.
alignas(64) unsigned char alternateStack[64 * 1024];

// A fault this close to the stack pointer hit the stack's guard region.
constexpr std::uintptr_t stackGuardReach = 64 * 1024;

std::uint32_t codeForFloatingPoint(int code) {
  switch (code) {
    case FPE_INTDIV:
      return faultIntegerDivideByZero;
    case FPE_INTOVF:
      return faultIntegerOverflow;
    case FPE_FLTDIV:
      return faultFloatDivideByZero;
    case FPE_FLTOVF:
      return faultFloatOverflow;
    case FPE_FLTUND:
      return faultFloatUnderflow;
    case FPE_FLTRES:
      return faultFloatInexact;
    case FPE_FLTSUB:
      return faultArrayBounds;
    default:
      return faultFloatInvalid;
  }
}

FaultRecord recordOf(int signal, const siginfo_t* info, const ucontext_t* context) {
  FaultRecord record;
  record.address = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
  switch (signal) {
    case SIGFPE:
      record.code = codeForFloatingPoint(info->si_code);
      break;
    case SIGILL:
      record.code =
          info->si_code == ILL_PRVOPC ? faultPrivilegedInstruction : faultIllegalInstruction;
      break;
    case SIGBUS:
      record.code = faultInPageError;
      break;
    default: {
      const auto accessed = reinterpret_cast<std::uintptr_t>(info->si_addr);
      const auto stack = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
      const bool nearStack =
          accessed + stackGuardReach >= stack && accessed < stack + stackGuardReach;
      if (info->si_code != SI_KERNEL && nearStack) {
        record.code = faultStackOverflow;
      } else {
        record.code = faultAccessViolation;
        // Bit 1 of the page-fault error code tells a write from a read.
        record.parameters[0] = (context->uc_mcontext.gregs[REG_ERR] & 2) != 0 ? 1 : 0;
        record.parameters[1] = accessed;
      }
      break;
    }
  }
  return record;
}

void onFault(int signal, siginfo_t* info, void* context) {
  if (handlingFault != 0) _exit(1);  // a fault while reporting one: nothing more can be said
  handlingFault = 1;
  faultHandler(recordOf(signal, info, static_cast<const ucontext_t*>(context)));
  _exit(1);
}

}  // namespace

void installFaultHandlers(FaultHandler handler) {
  faultHandler = handler;
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    sigaction(signal, &action, nullptr);
}

void ignoreBrokenPipeSignal() {
  ::signal(SIGPIPE, SIG_IGN);
}

[[noreturn]] void exitProcess(int status) {
  _exit(status);
}

}  // namespace max3::platform
