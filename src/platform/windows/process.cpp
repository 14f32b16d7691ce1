// Ending the process with its exit status.
#include <windows.h>

#include "platform.h"

namespace max3::platform {

[[noreturn]] void exitProcess(int status) {
  ExitProcess(static_cast<UINT>(status));
}

// ExitProcess detaches every module first, which can wait for a lock the
// faulting thread holds: TerminateProcess ends the process without that.
[[noreturn]] void terminateProcess(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));  // should the system refuse
}

}  // namespace max3::platform
