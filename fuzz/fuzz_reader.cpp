// The reader over arbitrary input. The text, as one token, gives exactly the
// value, error position, failure and stored double that the step-by-step
// reference gives in the software arithmetic; read from the channel in
// pieces, with a failing read or not, it leaves only the codes the reader
// records. The first byte sets the size of the platform's reads and whether
// one of them fails.
#include <bit>
#include <cstdint>
#include <string>

#include "channel/extended_soft.h"
#include "channel/real_reader.h"
#include "failure/failure.h"
#include "fuzz_support.h"
#include "support/failures.h"
#include "support/fake_platform.h"
#include "support/reference_numbers.h"

using namespace max3;

namespace {

struct Outcome {
  std::string raised;
  ExtendedBits bits{};
  std::int64_t errorPosition = 0;
  std::string stored;
};

std::string storedImage(double value) {
  return std::to_string(std::bit_cast<std::uint64_t>(value));
}

template <class Parse, class Store>
Outcome outcomeOf(Parse parse, Store store) {
  Outcome outcome;
  outcome.raised = testing::raisedBy([&] {
    const auto [bits, position] = parse();
    outcome.bits = bits;
    outcome.errorPosition = position;
    if (position == 0) outcome.stored = testing::raisedBy([&] { outcome.stored = store(); });
  });
  return outcome;
}

void checkAgainstTheReference(const std::string& text) {
  ParseResult parsed;
  const Outcome program = outcomeOf(
      [&] {
        parsed = parseReal(reinterpret_cast<const std::uint8_t*>(text.data()),
                           static_cast<std::uint32_t>(text.size()));
        return std::pair{parsed.value.bits(), parsed.errorPosition};
      },
      [&] { return storedImage(storeAsDouble(parsed.value)); });
  reference::Parsed<SoftExtended> steps;
  const Outcome expected = outcomeOf(
      [&] {
        steps = reference::parse<SoftExtended>(text);
        return std::pair{steps.value.bits(), steps.errorPosition};
      },
      [&] { return storedImage(steps.value.toDouble()); });
  const bool same =
      program.raised == expected.raised && program.bits.significand == expected.bits.significand &&
      program.bits.signExponent == expected.bits.signExponent &&
      program.errorPosition == expected.errorPosition && program.stored == expected.stored;
  fuzzing::check(same, "a value other than the reference's", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 128;
  const bool injectFailure = (data[0] & 0x80) != 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  checkAgainstTheReference(input);

  testing::FakePlatform fake;
  const std::size_t failAt = injectFailure ? input.size() / 2 / chunk : SIZE_MAX;
  for (std::size_t at = 0, piece = 0; at < input.size(); at += chunk, ++piece) {
    if (piece == failAt) fake.reads.push_back({"", 5});
    fake.addInput(input.substr(at, chunk));
  }
  try {
    for (int i = 0; i < 3; ++i)
      storeAsDouble(readReal(inputChannel()));
    skipLine(inputChannel());
  } catch (EOverflow* failure) {
    releaseFailure(failure);
  }
  const std::int32_t code = pendingIoError;
  fuzzing::check(code == 0 || code == invalidNumericInput || (injectFailure && code == 5),
                 "a code the reader does not record", std::to_string(code));
  return 0;
}
