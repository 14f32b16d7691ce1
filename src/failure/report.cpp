#include "report.h"

#include <cstdint>

#include "exit_path.h"
#include "run_state.h"
#include "text_builder.h"
#include "text_channel.h"

namespace max3 {
namespace {

// Where an address lies in no module, it is shown relative to the
// program's own image, as if it started one page in.
constexpr std::uintptr_t imageStartOffset = 4096;

void writeReport(const Failure& failure, const void* address) {
  const MessageText message = messageOf(failure);
  char16_t text[reportCapacity];
  const std::size_t length = formatFailureReport({classNameOf(failure.type), message.view()},
                                                 address, text, reportCapacity);
  // UTF-8 takes at most three bytes for each UTF-16 unit.
  std::uint8_t bytes[reportCapacity * 3];
  std::size_t consumed = 0;
  const std::size_t count = platform::encodeText({text, length}, consumed, bytes, sizeof bytes,
                                                 platform::TextUse::report);
  writeToStandard(platform::StandardStream::error, bytes, static_cast<std::uint32_t>(count));
  writeToStandard(platform::StandardStream::error, crLf, 2);
  runState.reportWritten = true;
}

// A code still pending when a report is about to be written replaces the
// failure being reported, raised here as checkIo would raise it.
__attribute__((noinline)) bool takePendingIoFailure(Failure& failure, const void*& address) {
  if (pendingIoError == 0) return false;
  failure = Failure{FailureClass::EInOutError};
  failure.errorCode = pendingIoError;
  pendingIoError = 0;
  address = __builtin_return_address(0);
  return true;
}

}  // namespace

std::size_t formatFailureReport(const ReportedFailure& failure, const void* address, char16_t* out,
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
  const std::u16string_view text = failure.message;
  const bool addPeriod = !text.empty() && text.back() != u'.';
  TextBuilder report(out, capacity);
  report.text(u"Exception ").ascii(failure.className).text(u" in module ");
  report.name(module.name, maxNameCharacters).text(u" at ").hex(shown, 8).text(u".\r\n");
  report.text(text).text(addPeriod ? u"." : u"").text(u"\r\n");
  return report.view().size();
}

void showFailureReport(const Failure& reported, const void* address) {
  Failure failure = reported;
  deliverHeldOutput();
  takePendingIoFailure(failure, address);
  writeReport(failure, address);
}

void reportUnhandled(const Failure& failure, const void* address) {
  showFailureReport(failure, address);
  haltProcess(1);
}

// The report's address is the point of this check.
__attribute__((noinline)) bool reportLostOutput() {
  const std::int32_t code = lastDeliveryError();
  if (code == 0 || runState.reportWritten) return false;
  Failure failure{FailureClass::EInOutError};
  failure.errorCode = code;
  writeReport(failure, __builtin_return_address(0));
  return true;
}

}  // namespace max3
