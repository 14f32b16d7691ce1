// Runs the token mix a given number of rounds through max3, through the
// library's C interface ("interface") or through the standard conversions, for callgrind to count:
// the counts of two round numbers differ by the rounds' instructions alone, start-up and exit
// cancelled out. "max3 fields" writes each token's field instead, so that
// the counting script can check that the program under valgrind gives the
// bytes it gives on the processor itself.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "conversions.h"
#include "floating_point.h"
#include "token_mix.h"

int main(int argc, char** argv) {
  using namespace max3;
  if (argc != 3) return 2;
  if (std::strcmp(argv[1], "max3") == 0 && std::strcmp(argv[2], "fields") == 0) {
    resetFpu();
    for (const char* token : bench::tokens) {
      const ShortText field = bench::max3ReadStoreWrite(token);
      if (write(1, field.bytes, field.length) < 0 || write(1, "\n", 1) < 0) return 1;
    }
    return 0;
  }
  const bool standard = std::strcmp(argv[1], "from_chars") == 0;
  const bool interface = std::strcmp(argv[1], "interface") == 0;
  if (!standard && !interface && std::strcmp(argv[1], "max3") != 0) return 2;
  const long rounds = std::strtol(argv[2], nullptr, 10);
  resetFpu();
  for (long round = 0; round < rounds; ++round) {
    for (const char* token : bench::tokens) {
      if (standard) {
        bench::keep(bench::fromCharsToChars(token));
      } else if (interface) {
        bench::keep(bench::max3InterfaceReadStoreWrite(token));
      } else {
        bench::keep(bench::max3ReadStoreWrite(token));
      }
    }
  }
  return 0;
}
