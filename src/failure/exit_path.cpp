/*
 * Ends the process and writes the run-error line, working from the shared runState. Its faultExit
 * flag, set by markFaultExit, must be in place before haltProcess runs, because it decides how
 * held output is delivered and which platform call ends the process. A non-null runErrorAddress is
 * what makes a run-error line due.
 */
#include "exit_path.h"

#include <iterator>

#include "failure.h"
#include "report.h"
#include "run_state.h"
#include "text_builder.h"
#include "text_channel.h"

namespace max3 {

constinit RunState runState;

void resetRunState() {
  runState.exitStatus = 0;
  runState.runErrorAddress = nullptr;
  runState.faultExit = false;
  runState.reportWritten = false;
  // The channels don't clear this code themselves, so one left over would count against the next
  // run.
  pendingIoError = 0;
}

void deliverHeldOutput() {
  if (runState.faultExit) {
    static_cast<void>(deliverAfterFault());
  } else {
    static_cast<void>(forceFlush(outputChannel()));
  }
}

namespace {

// The run-error line goes to standard output, after what the output channel
// holds.
void writeRunErrorLine() {
  const RunErrorLine line = runErrorLine(runState.exitStatus, runState.runErrorAddress);
  // writeToStandard bypasses the channel's buffer, so without this delivery the line would appear
  // ahead of text written earlier.
  deliverHeldOutput();
  writeToStandard(platform::StandardStream::output,
                  reinterpret_cast<const std::uint8_t*>(line.text),
                  static_cast<std::uint32_t>(line.length));
  writeToStandard(platform::StandardStream::output, crLf, 2);
}

}  // namespace

void writeToStandard(platform::StandardStream stream, const std::uint8_t* bytes,
                     std::uint32_t count) {
  const platform::StreamOperations& streams = channelStreams();
  std::int32_t error = 0;
  const platform::Handle handle = streams.standardHandle(stream, &error);
  if (handle != platform::invalidHandle) static_cast<void>(streams.write(handle, bytes, count));
}

void markFaultExit() {
  runState.faultExit = true;
}

void haltProcess(std::int32_t status) {
  runState.exitStatus = status;
  if (runState.runErrorAddress != nullptr) {
    writeRunErrorLine();
    // Cleared so that the line is written once, even if this function is entered again.
    runState.runErrorAddress = nullptr;
  }
  takeDownFailureModel();
  deliverHeldOutput();
  // A fault's way out leaves the channels as the fault found them.
  if (!runState.faultExit) closeChannels();
  // Asked after the last delivery; a true answer replaces whatever status was passed in with 1.
  if (reportLostOutput()) runState.exitStatus = 1;
  // A fault handler's way out runs nothing more than it must.
  if (runState.faultExit) platform::terminateProcess(runState.exitStatus);
  platform::exitProcess(runState.exitStatus);
}

RunErrorLine runErrorLine(std::int32_t status, const void* address) {
  // As large as RunErrorLine's text, so the copy below can't overrun it. Even an 11-character
  // status and 16 hex digits give 14 + 11 + 4 + 16 = 45 characters, within the 48.
  char16_t built[std::size(RunErrorLine{}.text)];
  TextBuilder builder(built, std::size(built));
  builder.ascii("Runtime error ").decimal(status, 3).ascii(" at ");
  builder.hex(reinterpret_cast<std::uintptr_t>(address), 8);
  RunErrorLine line{};
  for (const char16_t c : builder.view())
    line.text[line.length++] = static_cast<char>(c);  // ASCII only
  return line;
}

}  // namespace max3
