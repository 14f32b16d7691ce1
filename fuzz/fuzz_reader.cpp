// The reader over arbitrary input: three numbers stored as doubles, the
// line skip, and the pending code. The first byte sets the size of the
// platform's reads and whether one of them fails.
#include <cmath>
#include <cstdint>
#include <string>

#include "channel/real_reader.h"
#include "failure/failure.h"
#include "fuzz_support.h"
#include "support/fake_platform.h"

using namespace max3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 128;
  const bool injectFailure = (data[0] & 0x80) != 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  testing::FakePlatform fake;
  const std::size_t failAt = injectFailure ? input.size() / 2 / chunk : SIZE_MAX;
  for (std::size_t at = 0, piece = 0; at < input.size(); at += chunk, ++piece) {
    if (piece == failAt) fake.reads.push_back({"", 5});
    fake.addInput(input.substr(at, chunk));
  }

  try {
    for (int i = 0; i < 3; ++i) {
      const double value = storeAsDouble(readReal(inputChannel()));
      fuzzing::check(!std::isnan(value), "a number read as NaN");
    }
    skipLine(inputChannel());
  } catch (EOverflow* failure) {
    releaseFailure(failure);
  }
  const std::int32_t code = pendingIoError;
  fuzzing::check(code == 0 || code == invalidNumericInput || (injectFailure && code == 5),
                 "a code the reader does not record", std::to_string(code));
  return 0;
}
