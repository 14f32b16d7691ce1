// The numbers' C interface inside a caller that changed the floating-point
// settings: another rounding mode (on the x87 and the SSE unit alike), the
// x87 unit's precision at 53 or 24 bits, unmasked exceptions, flush to zero
// and denormals as zero. Every reading and field is the same as under the
// numbers' own settings, the caller's settings are as it left them after
// every call, and the status flags are as the header says.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "max3/numbers.h"

namespace max3 {
namespace {

// The control registers' bits that set how a unit computes, read and
// written directly: each target has its own.
struct Controls {
  std::uint16_t x87 = 0;
  std::uint32_t sse = 0;
  std::uint64_t other = 0;  // aarch64 FPCR, s390x FPC
  bool operator==(const Controls&) const = default;
};

Controls controls() {
  Controls c;
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("fnstcw %0" : "=m"(c.x87) : : "memory");
#if defined(__SSE2__)
  std::uint32_t mxcsr = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr) : : "memory");
  c.sse = mxcsr & 0xFFC0;  // the flags apart
#endif
#elif defined(__aarch64__)
  __asm__ volatile("mrs %0, fpcr" : "=r"(c.other) : : "memory");
#elif defined(__s390x__)
  std::uint32_t fpc = 0;
  __asm__ volatile("efpc %0" : "=d"(fpc) : : "memory");
  c.other = fpc & 0xFF000007;  // masks and rounding, not the flags
#endif
  return c;
}

void setX87(std::uint16_t set, std::uint16_t clear) {
#if defined(__x86_64__) || defined(__i386__)
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
  word = static_cast<std::uint16_t>((word & ~clear) | set);
  __asm__ volatile("fldcw %0" : : "m"(word) : "memory");
#else
  static_cast<void>(set);
  static_cast<void>(clear);
#endif
}

void setSse(std::uint32_t set, std::uint32_t clear) {
#if defined(__SSE2__)
  std::uint32_t mxcsr = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr) : : "memory");
  mxcsr = (mxcsr & ~clear) | set;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
#else
  static_cast<void>(set);
  static_cast<void>(clear);
#endif
}

// The five exceptions of IEEE 754 unmasked on each unit there is. The x87
// unit's denormal operand is no such exception; and a 32-bit program copies
// its doubles through the x87 registers, where a denormal one raises the
// denormal-operand fault as it is loaded and the underflow fault as it is
// stored: such a program meets both in its own code, so there only the
// other four are unmasked.
void unmaskEverything() {
  std::feclearexcept(FE_ALL_EXCEPT);  // nothing left pending to fault at once
#if defined(__i386__)
  setX87(0, 0x2D);
#else
  setX87(0, 0x3D);
#endif
  setSse(0, 0x1E80);
#if defined(__aarch64__)
  std::uint64_t fpcr = 0;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= 0x9F00;
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#elif defined(__s390x__)
  std::uint32_t fpc = 0;
  __asm__ volatile("efpc %0" : "=d"(fpc));
  fpc |= 0xF8000000;
  __asm__ volatile("sfpc %0" : : "d"(fpc));
#endif
}

void flushToZero() {
  setSse(0x8040, 0);  // flush to zero, denormals are zero
#if defined(__aarch64__)
  std::uint64_t fpcr = 0;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= std::uint64_t{1} << 24;
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}

const char* const tokens[] = {
    "3", "-2", "7.5", "0.1", "2.538327", "12345.6789", "1e15", "-0.0005", "57482338707189014917",
    "1.7976931348623157e308", "9.9996", "1e-400", "123.456", "0.0625", "-12345.678", "42",
    // Quotients mended to the steps' double, products, denormals, overflows.
    "0.002877", "25603e-8", "2573e-18", "32093e-6", "7737e22", "10375e22", "5e-324",
    "2.4703282292062328e-324", "1.7976931348623159e308", "1e4933", "1e-5000", "12.5x",
    "123456789012345678901234567890e-20", "9007199254740993", "0.1e-310",
    // Beyond the doubles, where the x87 build computes on the unit.
    "1e4932", "-3.3e-4940", "1.5e4000", "7.25e-3000", "0.000000000000000000000000000123e-4900"};

// What the interface gives for every token: both readings and four fields
// of each double and each extended value, as raw bytes, and whether the
// caller's control settings were as before after every call.
struct Results {
  std::vector<std::uint8_t> bytes;
  bool controlsKept = true;
};

template <class T>
void append(std::vector<std::uint8_t>& bytes, const T& value) {
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
  bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// Nothing here computes in floating point: the results go out as bytes, to
// be compared once the test's own settings are back.
Results resultsUnderTheCurrentSettings() {
  Results results;
  results.bytes.reserve(1 << 16);
  const Controls before = controls();
  const auto kept = [&] { results.controlsKept = results.controlsKept && controls() == before; };
  for (const char* token : tokens) {
    const std::size_t length = std::strlen(token);
    max3_reading reading;
    std::memset(&reading, 0, sizeof reading);
    append(results.bytes, max3_read_real(token, length, &reading));
    kept();
    append(results.bytes, reading.value);
    append(results.bytes, reading.extended.significand);
    append(results.bytes, reading.extended.sign_exponent);
    append(results.bytes, reading.error_position);
    double value = 0;
    append(results.bytes, max3_read_double(token, length, &value));
    kept();
    append(results.bytes, value);
    for (const int width : {8, 30}) {
      for (const int decimals : {3, 12, -1}) {
        char field[MAX3_FIELD_CAPACITY];
        const long written = max3_format_fixed(value, width, decimals, field, sizeof field);
        kept();
        results.bytes.insert(results.bytes.end(), field, field + (written > 0 ? written : 0));
        const long extended =
            max3_format_fixed_extended(reading.extended, width, decimals, field, sizeof field);
        kept();
        results.bytes.insert(results.bytes.end(), field, field + (extended > 0 ? extended : 0));
      }
    }
  }
  const char text[] = "3 7.5 -2\n1e400 x 2.538327\x1a 5";
  const char* cursor = text;
  for (int i = 0; i < 8; ++i) {
    max3_reading reading;
    std::memset(&reading, 0, sizeof reading);
    append(results.bytes, max3_next_real(&cursor, text + sizeof text - 1, &reading));
    kept();
    append(results.bytes, reading.value);
  }
  return results;
}

// The x87 unit's denormal-operand flag, where the C library names it.
#if defined(FE_DENORMAL)
constexpr int denormal = FE_DENORMAL;
#else
constexpr int denormal = 0;
#endif

class CallersSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::feclearexcept(FE_ALL_EXCEPT);
    expected_ = resultsUnderTheCurrentSettings();
  }
  void TearDown() override { restore(); }

  // The numbers' own settings back, as the test started: round to nearest,
  // every exception masked, no flush to zero, a 64-bit x87 significand.
  static void restore() {
    setX87(0x033F, 0x0F3F);
    setSse(0x1F80, 0xFFFF);
#if defined(__aarch64__)
    __asm__ volatile("msr fpcr, xzr\n\tmsr fpsr, xzr");
#elif defined(__s390x__)
    const std::uint32_t nearest = 0;
    __asm__ volatile("sfpc %0" : : "d"(nearest));
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
  }

  void expectTheSameResults(const char* settings) {
    const Results results = resultsUnderTheCurrentSettings();
    restore();
    EXPECT_TRUE(results.controlsKept) << settings;
    EXPECT_EQ(results.bytes, expected_.bytes) << settings;
  }

  Results expected_;
};

TEST_F(CallersSettings, AnotherRoundingModeChangesNoResult) {
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    expectTheSameResults(mode == FE_UPWARD     ? "upward"
                         : mode == FE_DOWNWARD ? "downward"
                                               : "toward zero");
  }
}

TEST_F(CallersSettings, AnotherX87PrecisionChangesNoResult) {
#if !defined(__x86_64__) && !defined(__i386__)
  GTEST_SKIP() << "no x87 unit here";
#endif
  setX87(0x0200, 0x0300);  // a 53-bit significand, as some Windows run-times leave it
  expectTheSameResults("53 bits");
  setX87(0x0000, 0x0300);
  expectTheSameResults("24 bits");
}

TEST_F(CallersSettings, UnmaskedExceptionsRaiseNothing) {
  unmaskEverything();
  expectTheSameResults("unmasked");
}

TEST_F(CallersSettings, FlushToZeroChangesNoResult) {
#if !defined(__SSE2__) && !defined(__aarch64__)
  GTEST_SKIP() << "no flush to zero here";
#endif
  flushToZero();
  expectTheSameResults("flush to zero");
}

// Under the numbers' own settings a call may raise the inexact, underflow
// and overflow flags (and the x87 unit's denormal flag, which is no
// standard exception), and clears none.
TEST_F(CallersSettings, UnderTheirOwnSettingsFlagsAreOnlyRaised) {
  std::feclearexcept(FE_ALL_EXCEPT);
  resultsUnderTheCurrentSettings();
  EXPECT_EQ(
      std::fetestexcept(FE_ALL_EXCEPT) & ~(FE_INEXACT | FE_UNDERFLOW | FE_OVERFLOW | denormal), 0);
  std::feraiseexcept(FE_ALL_EXCEPT);
  resultsUnderTheCurrentSettings();
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_ALL_EXCEPT);
}

// Under other settings the caller's flags come back as they were: none
// raised, none cleared.
TEST_F(CallersSettings, UnderOtherSettingsFlagsAreKept) {
  for (const int raised : {0, FE_DIVBYZERO, FE_INVALID | FE_UNDERFLOW}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(raised);
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    // What the C library raised (an underflow raised by an operation
    // raises the inexact flag too, on some processors).
    const int before = std::fetestexcept(FE_ALL_EXCEPT);
    resultsUnderTheCurrentSettings();
    // A 32-bit program raises the denormal flag itself, as it copies a
    // denormal double through the x87 registers.
    const int after = std::fetestexcept(FE_ALL_EXCEPT) & ~denormal;
    restore();
    EXPECT_EQ(after, before & ~denormal);
  }
}

}  // namespace
}  // namespace max3
