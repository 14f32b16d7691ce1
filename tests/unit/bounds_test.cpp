// The bounds the writing stages rely on, held by asserts in the builds that
// keep them (debug, sanitize): a value past its bound stops the program
// where it enters, not bytes later in a text it overran.
#include <gtest/gtest.h>

#include "decimal_digits.h"
#include "exponent_field.h"
#include "text_out.h"

namespace max3 {
namespace {

// A build without asserts checks the values up to each bound and leaves the
// rest out, rather than skipping: under Wine a skip, reported through a
// thread-local that starts a watcher thread, now and then ends the process
// with SIGSEGV after its last line.
#if defined(NDEBUG)
#define MAX3_EXPECT_BOUND(statement) static_cast<void>(0)
#else
#define MAX3_EXPECT_BOUND(statement) EXPECT_DEATH(statement, "")
#endif

TEST(Bounds, AnExponentHasAtMostFourDigits) {
  EXPECT_EQ(std::string(exponentTail(-4951).bytes, 6), "E-4951");
  MAX3_EXPECT_BOUND(static_cast<void>(exponentTail(10'000)));
}

TEST(Bounds, DigitRunsHaveTheirLength) {
  char digits[18];
  writeEighteenDigits(999'999'999'999'999'999, digits);
  EXPECT_EQ(std::string(digits, 18), "999999999999999999");
  MAX3_EXPECT_BOUND(writeEighteenDigits(1'000'000'000'000'000'000, digits));
  MAX3_EXPECT_BOUND(static_cast<void>(eightDigits(100'000'000)));
}

TEST(Bounds, NothingIsWrittenPastTheText) {
  ShortText text{};
  {
    TextOut out(text);
    out.blanks(static_cast<std::int32_t>(sizeof text.bytes));
  }
  EXPECT_EQ(text.length, sizeof text.bytes);
  MAX3_EXPECT_BOUND({
    ShortText full{};
    TextOut out(full);
    out.blanks(static_cast<std::int32_t>(sizeof full.bytes) + 1);
  });
  MAX3_EXPECT_BOUND({
    ShortText full{};
    TextOut out(full);
    out.blanks(static_cast<std::int32_t>(sizeof full.bytes));
    out.put('x');
  });
}

}  // namespace
}  // namespace max3
