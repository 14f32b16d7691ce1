// The whole dialogue in-process over arbitrary input: the output is always
// the prompt and then a result line or one of the system's failure lines.
#include <cstdint>
#include <regex>
#include <string>

#include "dialogue.h"
#include "failure.h"
#include "fuzz_support.h"
#include "support/fake_platform.h"
#include "text_channel.h"

using namespace max3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  testing::FakePlatform fake;
  fake.outputKind =
      (data[0] & 1) != 0 ? platform::HandleKind::character : platform::HandleKind::other;
  fake.addInput(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

  bool escaped = false;
  try {
    runDialogue();
  } catch (const Failure& failure) {
    // With working output, only a code left behind an overflow escapes.
    fuzzing::check(
        failure.type == FailureClass::EInOutError && failure.errorCode == invalidNumericInput,
        "an escaping failure other than a pending 106");
    escaped = true;
  }
  closeChannels();

  static const std::regex result(
      "Zadej 3 cisla: vetsi je: ( *-?[0-9]+\\.[0-9]{3}| *[ -][0-9]\\.[0-9]E[+-][0-9]{4}|"
      "    [+-]Inf)\r\n");
  static const std::regex failureLine(
      "Zadej 3 cisla: (EInOutError: Invalid numeric input|EOverflow: Floating point "
      "overflow)\r\n");
  const bool isResult = std::regex_match(fake.delivered, result);
  const bool isFailure = std::regex_match(fake.delivered, failureLine);
  fuzzing::check(isResult || isFailure, "output that is not the system's own", fake.delivered);
  if (isResult) {
    const std::size_t field = fake.delivered.size() - 27;  // prompt, label, CR LF
    fuzzing::check(field >= 8, "a result field under 8 characters", fake.delivered);
  }
  fuzzing::check(!escaped || fake.delivered.find("EOverflow") != std::string::npos,
                 "an escape without an overflow", fake.delivered);
  return 0;
}
