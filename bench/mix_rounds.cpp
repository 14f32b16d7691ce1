// Runs the token mix a given number of rounds through max3 or through the
// standard conversions, for callgrind to count: the counts of two round
// numbers differ by the rounds' instructions alone, start-up and exit
// cancelled out.
#include <cstdlib>
#include <cstring>

#include "channel/floating_point.h"
#include "conversions.h"
#include "token_mix.h"

namespace {

// Keeps each result alive, so that no conversion is left out.
template <class Field>
void keep(const Field& field) {
  __asm__ volatile("" : : "r"(&field) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace max3;
  if (argc != 3) return 2;
  const bool standard = std::strcmp(argv[1], "from_chars") == 0;
  if (!standard && std::strcmp(argv[1], "max3") != 0) return 2;
  const long rounds = std::strtol(argv[2], nullptr, 10);
  resetFpu();
  for (long round = 0; round < rounds; ++round) {
    for (const char* token : bench::tokens) {
      if (standard) {
        keep(bench::fromCharsToChars(token));
      } else {
        keep(bench::max3ReadStoreWrite(token));
      }
    }
  }
  return 0;
}
