// Where one run of the program stands on its way out, in one place: the
// start-up owns it, the exit path reads it, and a test starts each case
// from a fresh one.
#pragma once

#include <cstdint>

#include "handler_visible.h"

namespace max3 {

// A fault handler reads and writes it, so each field is a lock-free atomic.
struct RunState {
  HandlerVisible<std::int32_t> exitStatus{0};
  // Set while a run-error line is due: where the run-time error was met.
  HandlerVisible<const void*> runErrorAddress{nullptr};
  // Set up at start-up and taken down on the exit path: while it is not in
  // place, no failure can be made and run-time errors end the run at once.
  HandlerVisible<bool> failureModelInPlace{false};
  // A fault handler is on its way out: the output is delivered through the
  // channel's delivery view alone, and nothing is given back to the heap.
  HandlerVisible<bool> faultExit{false};
  // A run says what went wrong once: no lost-output report after a report.
  HandlerVisible<bool> reportWritten{false};
};

extern constinit RunState runState;

// A new run on the failure model as it stands: the exit status 0, no
// run-error line due, no fault exit, no report written, no I/O code pending.
void resetRunState();

}  // namespace max3
