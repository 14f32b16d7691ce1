// Every case of two small spaces, through the fast and the step-by-step
// ways, for make differential to run in shards over the cores:
//   floats SHARD SHARDS  every 32-bit float but the NaNs, widened to a
//                        double, written by formatFixed, from its extended
//                        value and from the double, and by the reference
//                        at the fields below, byte for byte;
//   digits SHARD SHARDS  every n below 10^8 as its eight digits, by the
//                        field's word of digits and by printf;
//   tokens SHARD SHARDS  every text of up to 7 bytes over "0-9 . + - e E",
//                        read by parseReal and by the reference: the bits,
//                        the flags and the error position; and read to be
//                        stored by parseRealToStore and by
//                        parseRealToStoreInIntegers: the same but for the
//                        bits, and the double stored with its flags; and
//                        each as a token of a text, at its end and before
//                        a line end, by parseRealToken and
//                        parseRealTokenToStoreInIntegers: the same, and
//                        where the token ends; and by readRealTokenTo, as
//                        max3_next_real hands it on: the value, its double,
//                        the error position, the overflows, the status and
//                        where the cursor stops; the double and the status
//                        as max3_read_double and max3_next_double hand them
//                        on, by readDoubleTo and readDoubleTokenTo;
//   quotients SHARD SHARDS  every w from 1 to below 2^30 by each 10^f, f
//                        from 1 to 22, as the extended steps store it
//                        (divided, rounded to 64 bits, stored), by the
//                        double unit's quotient and in integers alone;
//   long-quotients SHARD SHARDS  2^33 w from 2^53 to below 2^64 by 10^f,
//                        drawn at random, one in eight a multiple of 5^f
//                        or next to one, the same way by the long
//                        quotient in integers, outside its band;
//   products SHARD SHARDS  2^34 w of 1 to 64 bits by 10^n, n from 1 to 511,
//                        drawn at random, one in eight at the bound of an
//                        exact first product or next to it, stored in one
//                        pass and by the steps: the same double, and
//                        refused only where it is no normal one;
//   twenty-digits SHARD SHARDS  2^32 texts of 20 digits drawn at random, one
//                        in eight with its last twelve digits 0, the point
//                        among them or none, at a scale of 0 mostly, read
//                        to be stored by both ways and exactly, then stored.
// Prints what it compared and what differed; exits 1 on any difference.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal_digits.h"
#include "double_unit.h"
#include "format_fixed.h"
#include "integer_steps.h"
#include "max3/numbers.h"
#include "parse_real.h"
#include "power_of_ten.h"
#include "support/extended_image.h"
#include "support/reference_numbers.h"

namespace {

using namespace max3;
using testing::imageOf;

struct Field {
  std::int32_t width;
  std::int32_t decimals;
};
// The dialogue's field; the most decimals the register forms take; no
// decimals; the exponent form in registers and laid out.
constexpr Field fields[] = {{8, 3}, {16, 6}, {1, 0}, {12, -1}, {26, -1}};

struct Tally {
  std::uint64_t compared = 0;
  std::uint64_t differed = 0;
  void note(bool same, const std::string& what) {
    ++compared;
    if (same) return;
    if (++differed <= 10) std::fprintf(stderr, "differs: %s\n", what.c_str());
  }
};

// The shard's part of [0, total): its first and one past its last.
void partOf(std::uint64_t total, std::uint64_t shard, std::uint64_t shards, std::uint64_t& first,
            std::uint64_t& last) {
  first = total / shards * shard + (shard < total % shards ? shard : total % shards);
  last = first + total / shards + (shard < total % shards ? 1 : 0);
}

void compareFloats(std::uint64_t shard, std::uint64_t shards, Tally& tally) {
  std::uint64_t first, last;
  partOf(std::uint64_t{1} << 32, shard, shards, first, last);
  for (std::uint64_t bits = first; bits != last; ++bits) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (value != value) continue;
    const Extended x = Extended::fromDouble(value);
    for (const Field& f : fields) {
      const ShortText fast = formatFixed(x, f.width, f.decimals);
      const ShortText fromDouble = formatFixed(static_cast<double>(value), f.width, f.decimals);
      const std::string steps = reference::format(x, f.width, f.decimals);
      const bool same = fast.view() == steps && fromDouble.view() == steps;
      tally.note(same, same ? std::string()
                            : imageOf(x.bits()) + " " + std::to_string(f.width) + ":" +
                                  std::to_string(f.decimals) + " \"" + std::string(fast.view()) +
                                  "\" \"" + steps + "\"");
    }
  }
}

void compareDigits(std::uint64_t shard, std::uint64_t shards, Tally& tally) {
  std::uint64_t first, last;
  partOf(100'000'000, shard, shards, first, last);
  for (std::uint64_t n = first; n != last; ++n) {
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08llu", static_cast<unsigned long long>(n));
    const std::uint64_t word = eightDigits(static_cast<std::uint32_t>(n));
    char shown[8];
    std::memcpy(shown, &word, sizeof shown);
    const bool same = std::memcmp(shown, expected, sizeof shown) == 0;
    tally.note(same, same ? std::string() : std::to_string(n));
  }
}

constexpr char alphabet[] = "0123456789.+-eE";
constexpr std::uint64_t letters = sizeof alphabet - 1;
constexpr int longestToken = 7;

// The double a value stores as, and the store's flags.
std::string storedImage(double stored, ArithmeticFlags flags) {
  return std::to_string(std::bit_cast<std::uint64_t>(stored)) + " " + std::to_string(flags);
}
std::string storedImage(Extended value) {
  ArithmeticFlags flags = 0;
  const double stored = value.toDouble(flags);
  return storedImage(stored, flags);
}

void compareTokens(std::uint64_t shard, std::uint64_t shards, Tally& tally) {
  // Token i of length L is i's L digits in base 15; all lengths in one row.
  std::uint64_t total = 0;
  std::uint64_t count = 1;
  for (int length = 0; length <= longestToken; ++length, count *= letters)
    total += count;
  std::uint64_t first, last;
  partOf(total, shard, shards, first, last);
  for (std::uint64_t index = first; index != last; ++index) {
    std::uint64_t rest = index;
    int length = 0;
    for (count = 1; rest >= count; count *= letters, ++length)
      rest -= count;
    // One byte more, for the line end that follows it in a text.
    char token[longestToken + 1];
    for (int i = 0; i < length; ++i, rest /= letters)
      token[i] = alphabet[rest % letters];
    token[length] = '\n';
    const ParseResult fast =
        parseReal(reinterpret_cast<const std::uint8_t*>(token), static_cast<std::uint32_t>(length));
    const std::string text(token, static_cast<std::size_t>(length));
    const auto steps = reference::parse<Extended>(text);
    const StoredReading toStore = parseRealToStore(reinterpret_cast<const std::uint8_t*>(token),
                                                   static_cast<std::uint32_t>(length));
    const StoredReading inIntegers = parseRealToStoreInIntegers(
        reinterpret_cast<const std::uint8_t*>(token), static_cast<std::uint32_t>(length));
    const auto storedAsTheSteps = [&steps](const StoredReading& stored) {
      return storedImage(stored.value, stored.storeFlags()) == storedImage(steps.value) &&
             stored.errorPosition() == steps.errorPosition && stored.readFlags() == steps.flags;
    };
    const auto readAsTheSteps = [&steps](const ParseResult& read) {
      return imageOf(read.value.bits()) == imageOf(steps.value.bits()) &&
             read.errorPosition == steps.errorPosition && read.flags == steps.flags;
    };
    // The reading as the C interface hands it on: the steps' value and its
    // store, the error position, both overflows, and the status they give.
    ArithmeticFlags stepsStoreFlags = 0;
    const double stepsStored = steps.value.toDouble(stepsStoreFlags);
    const int stepsStatus = steps.flags != 0           ? MAX3_OVERFLOW
                            : steps.errorPosition != 0 ? MAX3_NOT_A_NUMBER
                            : stepsStoreFlags != 0     ? MAX3_OVERFLOW
                                                       : MAX3_OK;
    const auto handedOnAsTheSteps = [&](const max3_reading& reading, int status) {
      return std::bit_cast<std::uint64_t>(reading.value) ==
                 std::bit_cast<std::uint64_t>(stepsStored) &&
             imageOf({reading.extended.significand, reading.extended.sign_exponent}) ==
                 imageOf(steps.value.bits()) &&
             reading.error_position == static_cast<std::size_t>(steps.errorPosition) &&
             reading.flags == ((steps.flags != 0 ? MAX3_READING_OVERFLOW : 0u) |
                               (stepsStoreFlags != 0 ? MAX3_STORE_OVERFLOW : 0u)) &&
             status == stepsStatus;
    };
    const auto doubleHandedOnAsTheSteps = [&](double value, int status) {
      return std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(stepsStored) &&
             status == stepsStatus;
    };
    // As a token of a text, the text ending with it and going on past it:
    // read the same, and ended where it ends.
    bool asAToken = true;
    if (length != 0) {
      const auto* const start = reinterpret_cast<const std::uint8_t*>(token);
      for (const int reach : {length, length + 1}) {
        const std::uint8_t* readEnd = nullptr;
        const std::uint8_t* storedEnd = nullptr;
        const ParseResult read = parseRealToken(start, start + reach, readEnd);
        const StoredReading stored =
            parseRealTokenToStoreInIntegers(start, start + reach, storedEnd);
        const char* cursor = token;
        max3_reading reading;
        const int status = readRealTokenTo(start, start + reach, cursor, reading);
        const char* doubleCursor = token;
        double value = 0;
        const int doubleStatus = readDoubleTokenTo(start, start + reach, doubleCursor, value);
        asAToken = asAToken && readAsTheSteps(read) && storedAsTheSteps(stored) &&
                   handedOnAsTheSteps(reading, status) && readEnd == start + length &&
                   storedEnd == start + length && cursor == token + length &&
                   doubleHandedOnAsTheSteps(value, doubleStatus) && doubleCursor == token + length;
      }
    }
    double value = 0;
    const int doubleStatus = readDoubleTo(reinterpret_cast<const std::uint8_t*>(token),
                                          static_cast<std::uint32_t>(length), value);
    const bool same = readAsTheSteps(fast) && storedAsTheSteps(toStore) &&
                      storedAsTheSteps(inIntegers) &&
                      doubleHandedOnAsTheSteps(value, doubleStatus) && asAToken;
    tally.note(same, same ? std::string()
                          : "\"" + text + "\" " + imageOf(fast.value.bits()) + " at " +
                                std::to_string(fast.errorPosition) + " flags " +
                                std::to_string(fast.flags) + ", steps " +
                                imageOf(steps.value.bits()) + " at " +
                                std::to_string(steps.errorPosition) + " flags " +
                                std::to_string(steps.flags) +
                                (asAToken ? "" : ", read otherwise as a token"));
  }
}

// The quotients' w run from 1 to below this; case i is w = i / 22 + 1 by
// 10^(i % 22 + 1).
constexpr std::uint64_t quotientIntegers = std::uint64_t{1} << 30;

// The same drawn at random from 2^53 on, by the long quotient outside its
// band (inside it the steps decide, and there is nothing to compare).
constexpr std::uint64_t longQuotientDraws = std::uint64_t{1} << 33;

std::uint64_t mixed(std::uint64_t x) {
  x += 0x9E37'79B9'7F4A'7C15u;
  x = (x ^ (x >> 30)) * 0xBF58'476D'1CE4'E5B9u;
  x = (x ^ (x >> 27)) * 0x94D0'49BB'1331'11EBu;
  return x ^ (x >> 31);
}

void compareLongQuotients(std::uint64_t shard, std::uint64_t shards, Tally& tally) {
  std::uint64_t first, last;
  partOf(longQuotientDraws, shard, shards, first, last);
  for (std::uint64_t index = first; index != last; ++index) {
    const std::uint64_t draw = mixed(index);
    const auto f = static_cast<std::int32_t>(draw % 22 + 1);
    const auto bits = static_cast<std::uint32_t>(draw / 22 % 11 + 54);
    std::uint64_t w = (mixed(~index) >> (64 - bits)) | std::uint64_t{1} << (bits - 1);
    if (index % 8 == 0) {
      const std::uint64_t five = double_unit::fives.power[f];
      w = w / five * five + 1 - index / 8 % 3;
    }
    if (w < double_unit::unitIntegers) continue;
    double stored = 0;
    if (!double_unit::longQuotientInIntegers(w, f, stored)) continue;
    ArithmeticFlags flags = 0;
    const Extended scaled =
        divide(Extended::fromInteger(w), smallPowerOfTen(static_cast<std::uint32_t>(f)), flags);
    const bool same = std::bit_cast<std::uint64_t>(stored) ==
                      std::bit_cast<std::uint64_t>(scaled.toDouble(flags));
    tally.note(same, same ? std::string() : std::to_string(w) + "e-" + std::to_string(f));
  }
}

// Products drawn at random, stored in one pass and by the steps.
constexpr std::uint64_t productDraws = std::uint64_t{1} << 34;

void compareProducts(std::uint64_t shard, std::uint64_t shards, Tally& tally) {
  std::uint64_t first, last;
  partOf(productDraws, shard, shards, first, last);
  for (std::uint64_t index = first; index != last; ++index) {
    const std::uint64_t draw = mixed(index);
    const auto n = static_cast<std::uint32_t>(draw % 511 + 1);
    const auto bits = static_cast<std::uint32_t>(draw / 511 % 64 + 1);
    std::uint64_t w = (mixed(~index) >> (64 - bits)) | std::uint64_t{1} << (bits - 1);
    if (index % 8 == 0 && n % 32 <= double_unit::largestExactPower)
      w = double_unit::exactProducts.bound[n % 32] + index / 8 % 2;
    if (w == 0) continue;
    ArithmeticFlags flags = 0;
    const double steps =
        scaleByPowerOfTen(Extended::fromInteger(w), static_cast<std::int32_t>(n), flags)
            .toDouble(flags);
    std::uint64_t stored = 0;
    const bool taken = scaledUpToDoubleBits(w, n, false, stored);
    const bool same =
        taken ? stored == std::bit_cast<std::uint64_t>(steps) : !std::isnormal(steps) || flags != 0;
    tally.note(same, same ? std::string() : std::to_string(w) + "e" + std::to_string(n));
  }
}

constexpr std::uint64_t twentyDigitDraws = std::uint64_t{1} << 32;

void compareTwentyDigits(std::uint64_t shard, std::uint64_t shards, Tally& tally) {
  std::uint64_t first, last;
  partOf(twentyDigitDraws, shard, shards, first, last);
  for (std::uint64_t index = first; index != last; ++index) {
    const std::uint64_t draw = mixed(index);
    char text[40];
    std::uint64_t high = mixed(~index) % 100'000'000;
    std::uint64_t low = draw % 1'000'000'000'000;
    if (index % 8 == 0) low = 0;
    // The point after digit 8 to 20, or none (21); a scale of 0 but one in eight.
    const auto point = static_cast<int>(draw / 1'000'000'000'000 % 14 + 8);
    int length = 0;
    char digits[21];
    for (int i = 19; i >= 12; --i, high /= 10)
      digits[i - 12] = static_cast<char>('0' + high % 10);
    for (int i = 19; i >= 8; --i, low /= 10)
      digits[i] = static_cast<char>('0' + low % 10);
    if (index % 5 == 0) text[length++] = '-';
    for (int i = 0; i < 20; ++i) {
      if (i == point) text[length++] = '.';
      text[length++] = digits[i];
    }
    const int fraction = point < 20 ? 20 - point : 0;
    const int exponent = index % 8 == 1 ? fraction + 1 : fraction;
    if (exponent != 0) length += std::snprintf(text + length, 8, "e%d", exponent);
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text);
    const auto size = static_cast<std::uint32_t>(length);
    ArithmeticFlags flags = 0;
    const std::uint64_t steps =
        std::bit_cast<std::uint64_t>(parseReal(bytes, size).value.toDouble(flags));
    const bool same =
        std::bit_cast<std::uint64_t>(parseRealToStore(bytes, size).value) == steps &&
        std::bit_cast<std::uint64_t>(parseRealToStoreInIntegers(bytes, size).value) == steps;
    tally.note(same, same ? std::string() : std::string(text, size));
  }
}

void compareQuotients(std::uint64_t shard, std::uint64_t shards, Tally& tally) {
  constexpr auto powers = static_cast<std::uint64_t>(double_unit::largestExactPower);
  std::uint64_t first, last;
  partOf((quotientIntegers - 1) * powers, shard, shards, first, last);
  for (std::uint64_t index = first; index != last; ++index) {
    const std::uint64_t w = index / powers + 1;
    const auto f = static_cast<std::int32_t>(index % powers + 1);
    ArithmeticFlags flags = 0;
    const Extended scaled =
        divide(Extended::fromInteger(w), smallPowerOfTen(static_cast<std::uint32_t>(f)), flags);
    const auto steps = std::bit_cast<std::uint64_t>(scaled.toDouble(flags));
    const bool same =
        std::bit_cast<std::uint64_t>(double_unit::quotientInIntegers(w, f)) == steps &&
        (!double_unit::unitRoundsOnce ||
         std::bit_cast<std::uint64_t>(double_unit::quotient(w, f)) == steps);
    tally.note(same, same ? std::string() : std::to_string(w) + "e-" + std::to_string(f));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: %s floats|tokens|digits|quotients|long-quotients|products|twenty-digits "
                 "SHARD SHARDS\n",
                 argv[0]);
    return 2;
  }
  const std::uint64_t shard = std::strtoull(argv[2], nullptr, 10);
  const std::uint64_t shards = std::strtoull(argv[3], nullptr, 10);
  if (shards == 0 || shard >= shards) return 2;
  Tally tally;
  const bool floats = std::strcmp(argv[1], "floats") == 0;
  if (floats) {
    compareFloats(shard, shards, tally);
  } else if (std::strcmp(argv[1], "tokens") == 0) {
    compareTokens(shard, shards, tally);
  } else if (std::strcmp(argv[1], "digits") == 0) {
    compareDigits(shard, shards, tally);
  } else if (std::strcmp(argv[1], "quotients") == 0) {
    compareQuotients(shard, shards, tally);
  } else if (std::strcmp(argv[1], "long-quotients") == 0) {
    compareLongQuotients(shard, shards, tally);
  } else if (std::strcmp(argv[1], "products") == 0) {
    compareProducts(shard, shards, tally);
  } else if (std::strcmp(argv[1], "twenty-digits") == 0) {
    compareTwentyDigits(shard, shards, tally);
  } else {
    return 2;
  }
  std::printf("%s %llu compared %llu differed\n", argv[1],
              static_cast<unsigned long long>(tally.compared),
              static_cast<unsigned long long>(tally.differed));
  return tally.differed == 0 ? 0 : 1;
}
