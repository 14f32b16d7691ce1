#include "failure/exit_path.h"

#include <exception>

#include "channel/text_channel.h"
#include "failure/text_builder.h"

namespace max3 {

std::int32_t exitStatus = 0;
const void* runErrorAddress = nullptr;
bool isConsole = false;

namespace {

// Set while a fault handler runs the exit path: memory is not given back
// there, since the allocator may be in the middle of a call.
bool exitingFromFault = false;

// Set once a last-resort report has gone to standard error: a run says what
// went wrong once.
bool reportWritten = false;

// Run-error number of a failure that escapes while no report can be made.
constexpr std::int32_t unreportedFailureNumber = 217;
// Where a report cannot name the module of an address, it shows the address
// relative to the program's own image, as if it started one page in.
constexpr std::uintptr_t imageStartOffset = 4096;

void writeToStandard(platform::StandardStream stream, const std::uint8_t* bytes,
                     std::uint32_t count) {
  std::int32_t error = 0;
  const platform::Handle handle = platform::streams().standardHandle(stream, &error);
  if (handle != platform::invalidHandle) platform::streams().write(handle, bytes, count);
}

constexpr std::uint8_t crLf[2] = {13, 10};

// A code still pending when a report is about to be written replaces the
// failure being reported, as checkIo would raise it there.
__attribute__((noinline)) bool takePendingIoFailure(FailureView& failure, const void*& address,
                                                    IoMessageBuffer& buffer) {
  if (pendingIoError == 0) return false;
  const std::int32_t code = pendingIoError;
  pendingIoError = 0;
  failure = {"EInOutError", ioMessage(code, buffer)};
  address = __builtin_return_address(0);
  return true;
}

[[noreturn]] void lastResortHandler(TObject* failure, const void* address) {
  resetFpu();
  if (failureHooks.reportUnhandled == nullptr) {
    runErrorAddress = address;
    haltProcess(unreportedFailureNumber);
  }
  failureHooks.reportUnhandled(failure, address);
  haltProcess(1);  // the hook does not return; this keeps the promise if it did
}

// A platform fault that nothing inside took: reported from the fault
// handler itself, with no memory taken.
[[noreturn]] void onPlatformFault(const platform::FaultRecord& record) {
  exitingFromFault = true;
  resetFpu();
  const auto address = reinterpret_cast<const void*>(record.address);
  if (failureHooks.makeFaultFailure == nullptr || failureHooks.findFaultKind == nullptr) {
    runErrorAddress = address;
    haltProcess(faultRunErrorNumber(record.code));
  }
  FaultMessageBuffer buffer;
  const FailureView failure{failureKindTable[failureHooks.findFaultKind(record.code)].className,
                            faultMessage(record, buffer)};
  showFailureReport(failure, address);
  haltProcess(1);
}

// The failure that is being thrown when terminate runs, if any.
[[noreturn]] void onTerminate() {
  const std::exception_ptr current = std::current_exception();
  if (current) {
    try {
      std::rethrow_exception(current);
    } catch (Exception* failure) {
      lastResortHandler(failure, failure->raiseAddress);
    } catch (TObject* object) {
      lastResortHandler(object, nullptr);
    } catch (...) {
    }
  }
  TObject foreign;
  lastResortHandler(&foreign, nullptr);
}

void startRuntime() {
  platform::snapshotModules();
  // Nothing can be reported this early: a run without the handlers still
  // works, and reports whatever failures its C++ handlers see.
  static_cast<void>(platform::installFaultHandlers(onPlatformFault));
  std::set_terminate(onTerminate);
  static_cast<void>(platform::ignoreBrokenPipeSignal());
  resetFpu();
  prepareChannels();
  setupFailureModel();
}

void writeReport(const FailureView& failure, const void* address) {
  char16_t text[reportCapacity];
  const std::size_t length = formatFailureReport(failure, address, text, reportCapacity);
  // UTF-8 takes at most three bytes for each UTF-16 unit.
  std::uint8_t bytes[reportCapacity * 3];
  std::size_t consumed = 0;
  const std::size_t count = platform::encodeText({text, length}, consumed, bytes, sizeof bytes);
  writeToStandard(platform::StandardStream::error, bytes, static_cast<std::uint32_t>(count));
  writeToStandard(platform::StandardStream::error, crLf, 2);
  reportWritten = true;
}

// Output that the last delivery lost, with no report said about it yet, is
// reported now: a run must not end in success with its output gone. The
// report's address is the point of this check.
__attribute__((noinline)) void reportLostOutput() {
  const std::int32_t code = outputChannel().lastDelivery;
  if (code == 0 || reportWritten) return;
  IoMessageBuffer buffer;
  writeReport({"EInOutError", ioMessage(code, buffer)}, __builtin_return_address(0));
  exitStatus = 1;
}

[[noreturn]] void exitPath() {
  if (runErrorAddress != nullptr) {
    const RunErrorLine line = runErrorLine(exitStatus, runErrorAddress);
    TextChannel& output = outputChannel();
    if (output.state == ChannelState::openForOutput && output.position > 0) {
      output.operations->transfer(output);
    }
    writeToStandard(platform::StandardStream::output,
                    reinterpret_cast<const std::uint8_t*>(line.text),
                    static_cast<std::uint32_t>(line.length));
    writeToStandard(platform::StandardStream::output, crLf, 2);
    runErrorAddress = nullptr;
  }
  if (!exitingFromFault) takeDownFailureModel();
  // After a fault the channels may have been caught half-way through an
  // operation: they are delivered only if their fields still agree.
  if (!exitingFromFault || (isConsistent(inputChannel()) && isConsistent(outputChannel()))) {
    closeChannels();
  }
  reportLostOutput();
  platform::exitProcess(exitStatus);
}

}  // namespace

void runProgram(void (*program)()) {
  startRuntime();
  try {
    program();
  } catch (Exception* failure) {
    lastResortHandler(failure, failure->raiseAddress);
  } catch (TObject* object) {
    lastResortHandler(object, nullptr);
  } catch (...) {
    TObject foreign;
    lastResortHandler(&foreign, nullptr);
  }
  exitProcessNormally();
}

FailureView viewOf(const TObject* failure) {
  const auto* exception = dynamic_cast<const Exception*>(failure);
  return {failure->className(),
          exception != nullptr ? std::u16string_view(exception->message) : std::u16string_view()};
}

std::size_t formatFailureReport(const FailureView& failure, const void* address, char16_t* out,
                                std::size_t capacity) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  platform::ModuleInfo module = platform::moduleContaining(at);
  std::uintptr_t shown = 0;
  if (module.found) {
    shown = at - module.base;
  } else {
    module = platform::executableModule();
    shown = at == 0 ? 0 : at - imageStartOffset;
  }
  const bool addPeriod = !failure.message.empty() && failure.message.back() != u'.';
  TextBuilder text(out, capacity);
  text.text(u"Exception ").ascii(failure.className).text(u" in module ");
  text.name(module.name, maxNameCharacters).text(u" at ").hex(shown, 8).text(u".\r\n");
  text.text(failure.message).text(addPeriod ? u"." : u"").text(u"\r\n");
  return text.view().size();
}

void showFailureReport(const FailureView& reported, const void* address) {
  FailureView failure = reported;
  if (!exitingFromFault || isConsistent(outputChannel())) forceFlush(outputChannel());
  IoMessageBuffer ioBuffer;
  takePendingIoFailure(failure, address, ioBuffer);

  writeReport(failure, address);
}

void reportUnhandled(TObject* failure, const void* address) {
  showFailureReport(viewOf(failure), address);
  haltProcess(1);
}

RunErrorLine runErrorLine(std::int32_t status, const void* address) {
  RunErrorLine line{};
  auto put = [&line](std::string_view part) {
    for (char c : part)
      line.text[line.length++] = c;
  };
  char16_t digits[24];
  const std::size_t statusLength = writeDecimal(status, digits);
  put("Runtime error ");
  for (std::size_t i = statusLength; i < 3; ++i)
    put(" ");
  for (std::size_t i = 0; i < statusLength; ++i)
    line.text[line.length++] = static_cast<char>(digits[i]);
  put(" at ");
  const std::size_t hexLength = writeHex(reinterpret_cast<std::uintptr_t>(address), 8, digits);
  for (std::size_t i = 0; i < hexLength; ++i)
    line.text[line.length++] = static_cast<char>(digits[i]);
  return line;
}

void haltProcess(std::int32_t status) {
  exitStatus = status;
  exitPath();
}

void exitProcessNormally() {
  exitPath();
}

}  // namespace max3
