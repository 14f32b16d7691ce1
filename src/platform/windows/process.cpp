// Ending the process with its exit status.
#include <windows.h>

#include "platform/platform.h"

namespace max3::platform {

[[noreturn]] void exitProcess(int status) {
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace max3::platform
