// What the Windows streams wait on, apart, so that it can be tried on
// handles of every kind: a pipe whose read finds no data or whose write
// takes no byte is waited on; any other handle that takes no byte fails.
#pragma once

#include <cstdint>

#include "platform.h"
#include "write_all.h"

namespace max3::platform::windows {

// Whether the handle is a pipe (of any access right).
bool isPipe(Handle handle);
// One write of `count` bytes; a pipe that takes none is asked again after a
// pause, any other handle that takes none fails with ERROR_WRITE_FAULT.
WriteOnce writeOnce(Handle handle, const std::uint8_t* bytes, std::uint32_t count);

}  // namespace max3::platform::windows
