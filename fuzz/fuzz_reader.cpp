// The reader over arbitrary input. The text, as one token, gives exactly the
// value, error position, failure and stored double that the step-by-step
// reference gives in the software arithmetic; read from the channel in
// pieces, with a failing read or not, it leaves only the codes the reader
// records. The first byte sets the size of the platform's reads and whether
// one of them fails.
#include <bit>
#include <cstdint>
#include <string>

#include "extended_soft.h"
#include "fuzz_support.h"
#include "number_io.h"
#include "parse_real.h"
#include "support/fake_platform.h"
#include "support/reference_numbers.h"

using namespace max3;

namespace {

// The flags, the value (unless a flag is set: it is never used then), the
// error position, and the stored double with the store's flags.
struct Outcome {
  ArithmeticFlags flags = 0;
  ExtendedBits bits{};
  std::int64_t errorPosition = 0;
  ArithmeticFlags storeFlags = 0;
  std::uint64_t stored = 0;
  bool operator==(const Outcome& other) const {
    return flags == other.flags && bits.significand == other.bits.significand &&
           bits.signExponent == other.bits.signExponent && errorPosition == other.errorPosition &&
           storeFlags == other.storeFlags && stored == other.stored;
  }
};

template <class E>
Outcome outcomeOf(E value, std::int64_t errorPosition, ArithmeticFlags flags) {
  Outcome outcome;
  outcome.flags = flags;
  if (flags != 0) return outcome;
  outcome.bits = value.bits();
  outcome.errorPosition = errorPosition;
  if (errorPosition == 0) {
    outcome.stored = std::bit_cast<std::uint64_t>(value.toDouble(outcome.storeFlags));
    if (outcome.storeFlags != 0) outcome.stored = 0;
  }
  return outcome;
}

void checkAgainstTheReference(const std::string& text) {
  const ParseResult parsed = parseReal(reinterpret_cast<const std::uint8_t*>(text.data()),
                                       static_cast<std::uint32_t>(text.size()));
  const auto steps = reference::parse<SoftExtended>(text);
  fuzzing::check(outcomeOf(parsed.value, parsed.errorPosition, parsed.flags) ==
                     outcomeOf(steps.value, steps.errorPosition, steps.flags),
                 "a value other than the reference's", text);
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
  bool overflowed = false;
  for (int i = 0; i < 3 && !overflowed; ++i) {
    const ReadNumber read = readReal(inputChannel());
    const ArithmeticFlags flags = read.readFlags | read.storeFlags;
    fuzzing::check((flags & ~overflowFlag) == 0, "a flag other than overflow from reading");
    overflowed = flags != 0;
  }
  if (!overflowed) skipLine(inputChannel());
  const std::int32_t code = pendingIoError;
  fuzzing::check(code == 0 || code == invalidNumericInput || (injectFailure && code == 5),
                 "a code the reader does not record", std::to_string(code));
  return 0;
}
