// max3's timings beside its standard peer's, each ratio taken from bursts
// timed in pairs: a burst of max3, then a burst of its peer over the same
// rounds (the other way round every other pair), the peer's about half a
// millisecond. A shared machine's speed moves over seconds, so it is nearly
// the same for both bursts of a pair and cancels out of the pair's ratio;
// the report gives the median of 301 pairs' ratios and its quartiles. The
// same measures as bench/ratios: the whole number in the mix's order and in
// a random one, reading alone beside std::from_chars, writing alone beside
// std::to_chars.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "conversions.h"
#include "floating_point.h"
#include "token_mix.h"

namespace {

using namespace max3;
using bench::tokenCount;
using bench::tokens;

// Nanoseconds per number of `rounds` runs of `convert` over `inputs`.
template <class Inputs, class Convert>
double burst(const Inputs& inputs, Convert convert, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const auto& input : inputs)
      bench::keep(convert(input));
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / (static_cast<double>(rounds) * static_cast<double>(std::size(inputs)));
}

constexpr int pairs = 301;
constexpr double burstNanoseconds = 500'000;

template <class Inputs, class Ours, class Theirs>
void report(const char* label, const Inputs& inputs, Ours ours, Theirs theirs) {
  // Rounds for a burst of about half a millisecond of the standard peer.
  const double once = burst(inputs, theirs, 1) * static_cast<double>(std::size(inputs));
  const int rounds = std::max(1, static_cast<int>(burstNanoseconds / std::max(once, 1.0)));
  std::vector<double> ratios, ourTimes, theirTimes;
  for (int pair = 0; pair < pairs; ++pair) {
    double a, b;
    if (pair % 2 == 0) {
      a = burst(inputs, ours, rounds);
      b = burst(inputs, theirs, rounds);
    } else {
      b = burst(inputs, theirs, rounds);
      a = burst(inputs, ours, rounds);
    }
    ratios.push_back(a / b);
    ourTimes.push_back(a);
    theirTimes.push_back(b);
  }
  for (auto* values : {&ratios, &ourTimes, &theirTimes})
    std::sort(values->begin(), values->end());
  const double median = ratios[pairs / 2];
  std::printf("  %-28s %7.1f / %7.1f = %.2f (%.2f), quartiles %.2f-%.2f\n", label,
              ourTimes[pairs / 2], theirTimes[pairs / 2], median, 1 / median, ratios[pairs / 4],
              ratios[3 * pairs / 4]);
}

}  // namespace

// The argument, if any, names the build in the report's first line.
int main(int argc, char** argv) {
  resetFpu();
  const std::vector<const char*> mix(std::begin(tokens), std::end(tokens));
  const std::vector<const char*> shuffled = bench::mixInARandomOrder();
  std::array<double, tokenCount> stored{};
  for (int i = 0; i < tokenCount; ++i)
    stored[static_cast<std::size_t>(i)] = bench::fromChars(tokens[i]);

  std::printf(
      "%s, in bursts timed in pairs: ns per number, max3 / standard = median of %d ratios "
      "(times as fast)\n",
      argc > 1 ? argv[1] : "max3", pairs);
  report("whole number, fixed order", mix, bench::max3ReadStoreWrite, bench::fromCharsToChars);
  report("whole number, random order", shuffled, bench::max3ReadStoreWrite,
         bench::fromCharsToChars);
  report("reading alone", mix, bench::max3ReadStore, bench::fromChars);
  report("writing alone", stored, bench::max3Write, bench::toChars);
  return 0;
}
