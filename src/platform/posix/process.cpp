// Ending the process, without the C library's exit handlers: the exit path
// has delivered everything already.
#include <unistd.h>

#include "platform.h"

namespace max3::platform {

[[noreturn]] void exitProcess(int status) {
  _exit(status);
}

// _exit runs nothing of the process's own either.
[[noreturn]] void terminateProcess(int status) {
  _exit(status);
}

}  // namespace max3::platform
