// Cost per number of reading a token, storing it as a double and writing it
// in the 8:3 field, beside the fastest standard conversions (std::from_chars
// with std::to_chars) and strtod / strtold followed by snprintf("%8.3f");
// reading and writing apart, each beside its standard peer; all three over
// the mix in a random order, where no branch can learn its sequence, beside
// the fixed one;
// each token alone; the same through the library's C interface; and reading
// three numbers and skipping a long line through the channels. bench/measure
// gives each as a ratio to its peer, from two ways of timing.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "conversions.h"
#include "floating_point.h"
#include "number_io.h"
#include "text_channel.h"
#include "token_mix.h"

namespace {

using namespace max3;
using bench::tokenCount;
using bench::tokens;

// Times `convert` over each of `inputs`, each counted as a number.
template <class Inputs, class Convert>
void timeEach(benchmark::State& state, const Inputs& inputs, Convert convert) {
  for (auto _ : state) {
    for (const auto& input : inputs) {
      auto result = convert(input);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(inputs)));
}

void Max3ReadStoreWrite(benchmark::State& state) {
  timeEach(state, tokens, bench::max3ReadStoreWrite);
}
BENCHMARK(Max3ReadStoreWrite);

// The same through the library's C interface.
void InterfaceReadStoreWrite(benchmark::State& state) {
  timeEach(state, tokens, bench::max3InterfaceReadStoreWrite);
}
BENCHMARK(InterfaceReadStoreWrite);

void FromCharsToChars(benchmark::State& state) {
  timeEach(state, tokens, bench::fromCharsToChars);
}
BENCHMARK(FromCharsToChars);

// Reading alone: the token read and stored as a double.
void Max3Read(benchmark::State& state) {
  timeEach(state, tokens, bench::max3ReadStore);
}
BENCHMARK(Max3Read);

void FromChars(benchmark::State& state) {
  timeEach(state, tokens, bench::fromChars);
}
BENCHMARK(FromChars);

// Writing alone: the mix's stored doubles in the 8:3 field.
const std::vector<double>& storedMix() {
  static const std::vector<double> values = bench::storedOf(tokens);
  return values;
}

void Max3Write(benchmark::State& state) {
  timeEach(state, storedMix(), bench::max3Write);
}
BENCHMARK(Max3Write);

void ToChars(benchmark::State& state) {
  timeEach(state, storedMix(), bench::toChars);
}
BENCHMARK(ToChars);

// Each token of the mix alone, its index the benchmark's argument: the
// whole number, and reading alone.
template <class Convert>
void Token(benchmark::State& state, Convert convert) {
  const std::array<const char*, 1> token{tokens[state.range(0)]};
  timeEach(state, token, convert);
  state.SetLabel(token[0]);
}
BENCHMARK_CAPTURE(Token, Max3ReadStoreWrite, bench::max3ReadStoreWrite)
    ->DenseRange(0, tokenCount - 1);
BENCHMARK_CAPTURE(Token, FromCharsToChars, bench::fromCharsToChars)->DenseRange(0, tokenCount - 1);
BENCHMARK_CAPTURE(Token, Max3Read, bench::max3ReadStore)->DenseRange(0, tokenCount - 1);
BENCHMARK_CAPTURE(Token, FromChars, bench::fromChars)->DenseRange(0, tokenCount - 1);

const std::vector<const char*>& shuffledMix() {
  static const std::vector<const char*> order = bench::mixInARandomOrder();
  return order;
}

void Max3ReadStoreWriteRandomOrder(benchmark::State& state) {
  timeEach(state, shuffledMix(), bench::max3ReadStoreWrite);
}
BENCHMARK(Max3ReadStoreWriteRandomOrder);

void FromCharsToCharsRandomOrder(benchmark::State& state) {
  timeEach(state, shuffledMix(), bench::fromCharsToChars);
}
BENCHMARK(FromCharsToCharsRandomOrder);

// Reading alone and writing alone in the same order.
void Max3ReadRandomOrder(benchmark::State& state) {
  timeEach(state, shuffledMix(), bench::max3ReadStore);
}
BENCHMARK(Max3ReadRandomOrder);

void FromCharsRandomOrder(benchmark::State& state) {
  timeEach(state, shuffledMix(), bench::fromChars);
}
BENCHMARK(FromCharsRandomOrder);

const std::vector<double>& shuffledStored() {
  static const std::vector<double> values = bench::storedOf(shuffledMix());
  return values;
}

void Max3WriteRandomOrder(benchmark::State& state) {
  timeEach(state, shuffledStored(), bench::max3Write);
}
BENCHMARK(Max3WriteRandomOrder);

void ToCharsRandomOrder(benchmark::State& state) {
  timeEach(state, shuffledStored(), bench::toChars);
}
BENCHMARK(ToCharsRandomOrder);

// The same through the channels: tokens read from an input buffer with
// readReal, fields appended to the output channel, over a platform that
// serves and swallows bytes in memory.
std::string channelInput;
std::size_t served = 0;

platform::Handle memoryHandle(platform::StandardStream stream, std::int32_t*) {
  return static_cast<platform::Handle>(stream);
}
platform::HandleKind memoryKind(platform::Handle) {
  return platform::HandleKind::other;
}
platform::ReadResult memoryRead(platform::Handle, std::uint8_t* buffer, std::uint32_t capacity) {
  if (served == channelInput.size()) served = 0;
  const std::size_t count = std::min<std::size_t>(capacity, channelInput.size() - served);
  std::memcpy(buffer, channelInput.data() + served, count);
  served += count;
  return {static_cast<std::uint32_t>(count), 0, false};
}
std::int32_t memoryWrite(platform::Handle, const std::uint8_t* bytes, std::uint32_t count) {
  benchmark::DoNotOptimize(bytes);
  benchmark::DoNotOptimize(count);
  return 0;
}
void memoryClose(platform::Handle) {}
constexpr platform::StreamOperations memoryStreams{memoryHandle, memoryKind, memoryRead,
                                                   memoryWrite, memoryClose};

void Max3ThroughTheChannels(benchmark::State& state) {
  channelInput.clear();
  for (const char* token : tokens)
    (channelInput += token) += ' ';
  served = 0;
  prepareChannels(memoryStreams);
  for (auto _ : state) {
    for (int i = 0; i < tokenCount; ++i) {
      const double value = readReal(inputChannel()).value;
      writeFixed(outputChannel(), value, 8, 3);
    }
  }
  prepareChannels(platform::standardStreams());
  state.SetItemsProcessed(state.iterations() * tokenCount);
}
BENCHMARK(Max3ThroughTheChannels);

// A first line of extra tokens, of growing length, read and skipped as the
// dialogue does: the bytes per second stay the same, so the time grows
// linearly with the input.
void ReadAndSkipALongLine(benchmark::State& state) {
  channelInput = "1 2 3";
  while (channelInput.size() < static_cast<std::size_t>(state.range(0)))
    channelInput += " 1e999 x";
  channelInput += "\n";
  for (auto _ : state) {
    prepareChannels(memoryStreams);
    served = 0;
    for (int i = 0; i < 3; ++i)
      benchmark::DoNotOptimize(readReal(inputChannel()).value);
    skipLine(inputChannel());
  }
  prepareChannels(platform::standardStreams());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(channelInput.size()));
}
BENCHMARK(ReadAndSkipALongLine)->RangeMultiplier(16)->Range(1 << 10, 1 << 26);

void StrtodSnprintf(benchmark::State& state) {
  char text[64];
  for (auto _ : state) {
    for (const char* token : tokens) {
      const double value = std::strtod(token, nullptr);
      std::snprintf(text, sizeof text, "%8.3f", value);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * tokenCount);
}
BENCHMARK(StrtodSnprintf);

void StrtoldSnprintf(benchmark::State& state) {
  char text[64];
  for (auto _ : state) {
    for (const char* token : tokens) {
      const double value = static_cast<double>(std::strtold(token, nullptr));
      std::snprintf(text, sizeof text, "%8.3f", value);
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * tokenCount);
}
BENCHMARK(StrtoldSnprintf);

}  // namespace

int main(int argc, char** argv) {
  resetFpu();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
