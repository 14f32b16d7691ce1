// Start-up and the run: the last-resort handler around the program.
#pragma once

namespace max3 {

// Runs the start-up (fault handlers, floating-point settings, closed
// channels over the system's streams, the failure model), then `program`
// inside the last-resort handler, then the exit path. Never returns.
[[noreturn]] void runProgram(void (*program)());

}  // namespace max3
