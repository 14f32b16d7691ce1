// The codes the POSIX layer reports for errno values.
#pragma once

#include <cstdint>

namespace max3::platform::posix {

// The value itself, except where its number stands for another error in the
// I/O messages (EIO's 5 would read "File access denied"): those become the
// Windows system error of the same condition.
std::int32_t errorCodeOf(int error);

}  // namespace max3::platform::posix
