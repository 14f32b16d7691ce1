// Every ratio of max3's time to its standard peer's, each from two ways of
// timing, on the program's own path and through the library's C interface:
//   pairs   bursts timed in pairs, max3's then its peer's over the same
//           rounds (the other way round every other pair), each burst about
//           half a millisecond of the peer; the median of 301 pairs' ratios,
//           with its quartiles. A shared machine's speed moves over seconds
//           and cancels out of each pair.
//   rounds  21 rounds, the candidates in a shuffled order in each, a burst
//           each; the ratio of the two candidates' medians, and the spread
//           of the rounds' own ratios.
// The measures: the whole number (read, stored, written in the 8:3 field),
// reading alone beside std::from_chars and writing alone beside
// std::to_chars, each over the mix in its order and in a random one; each
// token of the mix alone the same three ways; and the throughput of a text
// of many numbers read with max3_next_real (and with max3_next_double)
// beside a loop of std::from_chars with the same separators skipped, on two
// texts: the mix repeated, and 100,000 random doubles in [0, 1) with 17
// significant digits.
//
// Usage: measure BUILD [JSON]: prints a table, and writes the figures as
// JSON where asked, for bench/report to draw.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "conversions.h"
#include "floating_point.h"
#include "max3/numbers.h"
#include "token_mix.h"

namespace {

using namespace max3;
using Clock = std::chrono::steady_clock;

constexpr int pairs = 301;
constexpr int rounds = 21;
constexpr double burstNanoseconds = 500'000;

// Nanoseconds per item of `repeat` runs of `work`, which handles `items`.
// Out of line, so that both ways of timing run the one copy of each
// candidate's loop: inlined, each had copies of its own, and a sequence
// short enough for the branch predictor to learn in part was learned by
// one copy more than by another (reading the mix in a random order of
// 4,096 tokens, 11.7 ns a number by pairs and 8.6 by rounds in one run).
template <class Work>
[[gnu::noinline]] double burst(Work& work, int repeat, double items) {
  const auto start = Clock::now();
  for (int i = 0; i < repeat; ++i)
    work();
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  return took.count() / (static_cast<double>(repeat) * items);
}

struct Spread {
  double ours = 0, theirs = 0, ratio = 0, low = 0, high = 0;  // ratio's quartiles
};

struct Figures {
  Spread pairs, rounds;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double quartile(std::vector<double> values, int which) {
  std::sort(values.begin(), values.end());
  return values[values.size() * static_cast<std::size_t>(which) / 4];
}

// Both ways of timing `ours` against `theirs`, each handling `items` a run.
template <class Ours, class Theirs>
Figures timeBoth(Ours ours, Theirs theirs, double items) {
  const double once = burst(theirs, 1, items) * items;
  const int repeat = std::max(1, static_cast<int>(burstNanoseconds / std::max(once, 1.0)));
  Figures figures;
  std::vector<double> ratios, a, b;
  for (int pair = 0; pair < pairs; ++pair) {
    double x, y;
    if (pair % 2 == 0) {
      x = burst(ours, repeat, items);
      y = burst(theirs, repeat, items);
    } else {
      y = burst(theirs, repeat, items);
      x = burst(ours, repeat, items);
    }
    ratios.push_back(x / y);
    a.push_back(x);
    b.push_back(y);
  }
  figures.pairs = {median(a), median(b), median(ratios), quartile(ratios, 1), quartile(ratios, 3)};
  std::mt19937 random(21);
  a.clear();
  b.clear();
  ratios.clear();
  for (int round = 0; round < rounds; ++round) {
    double x, y;
    if (random() % 2 == 0) {
      x = burst(ours, repeat, items);
      y = burst(theirs, repeat, items);
    } else {
      y = burst(theirs, repeat, items);
      x = burst(ours, repeat, items);
    }
    a.push_back(x);
    b.push_back(y);
    ratios.push_back(x / y);
  }
  figures.rounds = {median(a), median(b), median(a) / median(b), quartile(ratios, 1),
                    quartile(ratios, 3)};
  return figures;
}

struct Measure {
  std::string path;     // "program" or "library"
  std::string kind;     // whole-mix, whole-random, read(-random), write(-random), throughput
  std::string subject;  // a token, a text, or empty
  std::string unit;     // "ns per number" or "ns per byte"
  Figures figures;
};

std::vector<Measure> measures;

void print(const Measure& m) {
  const auto line = [](const char* how, const Spread& s) {
    std::printf("    %-6s %8.2f / %8.2f = %.3f (%.2f times as fast), quartiles %.3f-%.3f\n", how,
                s.ours, s.theirs, s.ratio, 1 / s.ratio, s.low, s.high);
  };
  std::printf("  %s, %s%s%s (%s):\n", m.path.c_str(), m.kind.c_str(), m.subject.empty() ? "" : ", ",
              m.subject.c_str(), m.unit.c_str());
  line("pairs", m.figures.pairs);
  line("rounds", m.figures.rounds);
}

template <class Ours, class Theirs>
void measure(std::string path, std::string kind, std::string subject, Ours ours, Theirs theirs,
             double items, std::string unit = "ns per number") {
  measures.push_back({std::move(path), std::move(kind), std::move(subject), std::move(unit),
                      timeBoth(ours, theirs, items)});
  print(measures.back());
}

// Each candidate's whole pass over a list of inputs, its results kept.
template <class Inputs, class Convert>
auto over(const Inputs& inputs, Convert convert) {
  return [&inputs, convert] {
    for (const auto& input : inputs)
      bench::keep(convert(input));
  };
}

// The library's reading and writing, one call each.
double libraryReadStore(const char* token) {
  double value = 0;
  max3_read_double(token, std::strlen(token), &value);
  return value;
}
bench::InterfaceField libraryWrite(double value) {
  bench::InterfaceField field;
  field.length = max3_format_fixed(value, 8, 3, field.text, sizeof field.text);
  return field;
}

// A text of many numbers: the mix repeated to about 64 KiB, a line each.
std::string mixText() {
  std::string text;
  while (text.size() < 65'536) {
    for (const char* token : bench::tokens) {
      text += token;
      text += '\n';
    }
  }
  return text;
}
// 100,000 random doubles in [0, 1), each with 17 significant digits.
std::string randomText() {
  std::mt19937_64 random(2027);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string text;
  char line[40];
  for (int i = 0; i < 100'000; ++i) {
    std::snprintf(line, sizeof line, "%.17g\n", unit(random));
    text += line;
  }
  return text;
}

// Every number of the text, by the library and by std::from_chars with the
// same separators (bytes 0 to 32) skipped.
double readAll(const std::string& text) {
  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  max3_reading reading;
  double sum = 0;
  while (max3_next_real(&cursor, end, &reading) != MAX3_END)
    sum += reading.value;
  return sum;
}
// The same with the double alone, as max3_next_double gives it.
double readAllDoubles(const std::string& text) {
  const char* cursor = text.data();
  const char* const end = cursor + text.size();
  double value = 0;
  double sum = 0;
  while (max3_next_double(&cursor, end, &value) != MAX3_END)
    sum += value;
  return sum;
}
double fromCharsAll(const std::string& text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  double sum = 0;
  for (;;) {
    while (at != end && static_cast<unsigned char>(*at) <= 32)
      ++at;
    if (at == end) break;
    double value = 0;
    const std::from_chars_result read = std::from_chars(at, end, value);
    sum += value;
    at = read.ptr != at ? read.ptr : at + 1;
  }
  return sum;
}

// One path's measures: the mix whole, read alone and written alone, each in
// the mix's order and in a random one, and each token alone the same three
// ways. The random order's cost is the branches its tokens' shapes
// mispredict; measured apart, it shows how much falls on each stage.
template <class Whole, class Read, class Write>
void measurePath(const std::string& path, Whole whole, Read read, Write write,
                 const std::vector<const char*>& mix, const std::vector<const char*>& shuffled,
                 const std::vector<double>& stored, const std::vector<double>& shuffledStored) {
  const auto n = static_cast<double>(mix.size());
  const auto shuffledCount = static_cast<double>(shuffled.size());
  measure(path, "whole-mix", "", over(mix, whole), over(mix, bench::fromCharsToChars), n);
  measure(path, "whole-random", "", over(shuffled, whole), over(shuffled, bench::fromCharsToChars),
          shuffledCount);
  measure(path, "read", "", over(mix, read), over(mix, bench::fromChars), n);
  measure(path, "read-random", "", over(shuffled, read), over(shuffled, bench::fromChars),
          shuffledCount);
  measure(path, "write", "", over(stored, write), over(stored, bench::toChars), n);
  measure(path, "write-random", "", over(shuffledStored, write),
          over(shuffledStored, bench::toChars), shuffledCount);
  for (std::size_t i = 0; i < mix.size(); ++i) {
    const std::vector<const char*> one{mix[i]};
    const std::vector<double> value{stored[i]};
    measure(path, "whole", mix[i], over(one, whole), over(one, bench::fromCharsToChars), 1);
    measure(path, "read", mix[i], over(one, read), over(one, bench::fromChars), 1);
    measure(path, "write", mix[i], over(value, write), over(value, bench::toChars), 1);
  }
}

void writeJson(const char* path, const char* build) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return;
  std::fprintf(out, "{\"build\": \"%s\", \"measures\": [\n", build);
  for (std::size_t i = 0; i < measures.size(); ++i) {
    const Measure& m = measures[i];
    const auto spread = [out](const Spread& s) {
      std::fprintf(out,
                   "{\"ours\": %.4f, \"theirs\": %.4f, \"ratio\": %.5f, \"low\": %.5f, "
                   "\"high\": %.5f}",
                   s.ours, s.theirs, s.ratio, s.low, s.high);
    };
    std::string subject;
    for (const char c : m.subject) {
      if (c == '"' || c == '\\') subject += '\\';
      subject += c;
    }
    std::fprintf(out,
                 "  {\"path\": \"%s\", \"kind\": \"%s\", \"subject\": \"%s\", \"unit\": \"%s\", ",
                 m.path.c_str(), m.kind.c_str(), subject.c_str(), m.unit.c_str());
    std::fprintf(out, "\"pairs\": ");
    spread(m.figures.pairs);
    std::fprintf(out, ", \"rounds\": ");
    spread(m.figures.rounds);
    std::fprintf(out, "}%s\n", i + 1 < measures.size() ? "," : "");
  }
  std::fprintf(out, "]}\n");
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  const char* build = argc > 1 ? argv[1] : "max3";
  resetFpu();
  const std::vector<const char*> mix(std::begin(bench::tokens), std::end(bench::tokens));
  const std::vector<const char*> shuffled = bench::mixInARandomOrder();
  const std::vector<double> stored = bench::storedOf(mix);
  const std::vector<double> shuffledStored = bench::storedOf(shuffled);

  std::printf("%s: ns per number (or per byte), max3 / standard\n", build);
  measurePath("program", bench::max3ReadStoreWrite, bench::max3ReadStore, bench::max3Write, mix,
              shuffled, stored, shuffledStored);
  measurePath("library", bench::max3InterfaceReadStoreWrite, libraryReadStore, libraryWrite, mix,
              shuffled, stored, shuffledStored);
  for (const auto& named : {std::pair<std::string, std::string>{"the mix", mixText()},
                            std::pair<std::string, std::string>{"random doubles", randomText()}}) {
    // Plain references, not a structured binding: clang 14 cannot capture those.
    const std::string& name = named.first;
    const std::string& text = named.second;
    measure(
        "library", "throughput", name, [&text] { bench::keep(readAll(text)); },
        [&text] { bench::keep(fromCharsAll(text)); }, static_cast<double>(text.size()),
        "ns per byte");
    measure(
        "library", "throughput", name + ", by max3_next_double",
        [&text] { bench::keep(readAllDoubles(text)); },
        [&text] { bench::keep(fromCharsAll(text)); }, static_cast<double>(text.size()),
        "ns per byte");
  }
  if (argc > 2) writeJson(argv[2], build);
  return 0;
}
