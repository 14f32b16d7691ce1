#include "runtime.h"

#include <exception>
#include <new>

#include "exit_path.h"
#include "failure.h"
#include "floating_point.h"
#include "report.h"
#include "run_state.h"
#include "text_channel.h"

namespace max3 {
namespace {

// Run-error number of a failure that escapes while no report can be made.
constexpr std::int32_t unreportedFailureNumber = 217;

// Takes every failure that nothing inside took: a failure of the tree, the
// run-time's std::bad_alloc as EOutOfMemory, or any other object, which has
// no message (none is raised in this program).
[[noreturn]] void lastResortHandler(std::exception_ptr escaped) {
  // Where the platform takes such a failure itself (a debugger is attached
  // on Windows), the handler declines it: no report.
  if (platform::platformTakesUnhandledFailures()) platform::raiseToPlatform();
  resetFpu();
  Failure failure{FailureClass::TObject};
  if (escaped) {
    try {
      std::rethrow_exception(escaped);
    } catch (const Failure& raised) {
      failure = raised;
    } catch (const std::bad_alloc&) {
      failure = outOfMemoryFailure();
    } catch (...) {
    }
  }
  if (!failureModelInPlace()) {
    runState.runErrorAddress = failure.raiseAddress;
    haltProcess(unreportedFailureNumber);
  }
  reportUnhandled(failure, failure.raiseAddress);
}

// A platform fault that nothing inside took: reported from the fault
// handler itself, with nothing taken from the heap.
[[noreturn]] void onPlatformFault(const platform::FaultRecord& record) {
  markFaultExit();
  resetFpu();
  const auto address = reinterpret_cast<const void*>(record.address);
  if (!failureModelInPlace()) {
    runState.runErrorAddress = address;
    haltProcess(faultRunErrorNumber(record));
  }
  showFailureReport(makeFaultFailure(record), address);
  haltProcess(1);
}

// A failure thrown through a function that may not throw ends here.
[[noreturn]] void onTerminate() {
  lastResortHandler(std::current_exception());
}

void startRuntime() {
  platform::snapshotModules();
  // Nothing can be reported this early: a run without the fault handlers
  // still reports whatever failures reach the handler below.
  static_cast<void>(platform::installFaultHandlers(onPlatformFault));
  std::set_terminate(onTerminate);
  static_cast<void>(platform::keepAliveOnBrokenPipe());
  resetFpu();
  prepareChannels(platform::standardStreams());
  setupFailureModel();
}

}  // namespace

void runProgram(void (*program)()) {
  startRuntime();
  try {
    program();
  } catch (...) {
    lastResortHandler(std::current_exception());
  }
  haltProcess(runState.exitStatus);
}

}  // namespace max3
