/*
 * Checks how the run-time library turns an error into a thrown Failure and what class, message,
 * address and run error number it then carries. Errors come in by three roads: a numbered kind
 * given to raiseRunError, a code left in the global pendingIoError for checkIo, and a processor
 * fault described by a FaultRecord. Expected results stand in tables that drive parameterised
 * tests, so a new kind or code mostly means a new row. The last tests cover the floating-point
 * unit's reset, the flags Extended arithmetic reports, and which failure those flags raise.
 */
#include "failure.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <string>

#include "extended.h"
#include "floating_point.h"
#include "support/failures.h"
#include "support/flag_names.h"
#include "support/module.h"
#include "support/text.h"
#include "text_channel.h"

namespace max3 {
namespace {

using testing::ascii;

class FailureModel : public ::testing::Test {
 protected:
  // pendingIoError outlives a single test. Clearing it on both sides keeps a test that stops
  // halfway from making a later checkIo throw.
  void SetUp() override { pendingIoError = 0; }
  void TearDown() override { pendingIoError = 0; }
};

std::string messageText(const Failure& failure) {
  return ascii(messageOf(failure).view());
}

using C = FailureClass;

struct KindCase {
  std::uint8_t kind;
  const char* className;
  const char* message;
  std::uint8_t runErrorNumber;
  FailureClass base;  // a class above it
};

// Several rows share a class or a number: kinds 15 to 20 are all EVariantError and differ in
// message and run error number, while kinds 3 and 7 both give 200. Kind 22 keeps its %x unfilled
// here, because raiseRunError is given no code to put there.
const KindCase kindCases[] = {
    {1, "EOutOfMemory", "Out of memory", 203, C::EHeapException},
    {2, "EInvalidPointer", "Invalid pointer operation", 204, C::EHeapException},
    {3, "EDivByZero", "Division by zero", 200, C::EIntError},
    {4, "ERangeError", "Range check error", 201, C::EIntError},
    {5, "EIntOverflow", "Integer overflow", 215, C::EIntError},
    {6, "EInvalidOp", "Invalid floating point operation", 207, C::EMathError},
    {7, "EZeroDivide", "Floating point division by zero", 200, C::EMathError},
    {8, "EOverflow", "Floating point overflow", 205, C::EMathError},
    {9, "EUnderflow", "Floating point underflow", 206, C::EMathError},
    {10, "EInvalidCast", "Invalid class typecast", 219, C::Exception},
    {11, "EAccessViolation", "Access violation", 216, C::EExternal},
    {12, "EPrivilege", "Privileged instruction", 218, C::EExternal},
    {13, "EControlC", "Control-C hit", 217, C::EExternal},
    {14, "EStackOverflow", "Stack overflow", 202, C::EExternal},
    {15, "EVariantError", "Invalid variant type conversion", 220, C::Exception},
    {16, "EVariantError", "Invalid variant operation", 221, C::Exception},
    {17, "EVariantError", "Variant method calls not supported", 222, C::Exception},
    {18, "EVariantError", "Error creating variant or safe array", 223, C::Exception},
    {19, "EVariantError", "Invalid argument", 224, C::Exception},
    {20, "EVariantError", "Variant or safe array index out of bounds", 225, C::Exception},
    {21, "EAssertionFailed", "Assertion failed", 227, C::Exception},
    {22, "EExternalException", "External exception %x", 0, C::EExternal},
    {23, "EIntfCastError", "Interface not supported", 228, C::Exception},
    {24, "ESafecallException", "Exception in safecall method", 229, C::Exception},
    {25, "EMonitorLockException", "Object lock not owned", 235, C::EMonitor},
    {26, "ENoMonitorSupportException", "Monitor support function not initialized", 236,
     C::EMonitor},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase; without it a failing case is named by its raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.className;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring a second ::testing::Test
// base beside the one from FailureModel.
class EveryKind : public FailureModel, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EveryKind, RaisesItsClassWithItsMessageAtTheGivenAddress) {
  const KindCase& c = GetParam();
  const void* address = reinterpret_cast<const void*>(0x1234);
  try {
    // The high bit of the kind does not count.
    raiseRunError(static_cast<std::uint8_t>(c.kind | 0x80), address);
    // FAIL records the failure and leaves the test body by returning, so the table checks further
    // down are then skipped.
    FAIL() << "raiseRunError returned";
  } catch (const Failure& failure) {
    EXPECT_STREQ(classNameOf(failure.type), c.className);
    EXPECT_EQ(messageText(failure), c.message);
    EXPECT_EQ(failure.raiseAddress, address);
    EXPECT_TRUE(isA(failure.type, c.base));
    EXPECT_TRUE(isA(failure.type, C::Exception));
  }
  // The table is indexed by the kind without its high bit.
  EXPECT_STREQ(classNameOf(failureKindTable[c.kind].type), c.className);
  EXPECT_EQ(failureKindTable[c.kind].runErrorNumber, c.runErrorNumber);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kindCases));

// The first argument is the class raised, the second the class a handler names. The match climbs
// from the first towards TObject, so it holds in one direction only: EOverflow is an EMathError,
// but not the reverse.
TEST(FailureClasses, AHandlerTakesItsClassAndEveryClassBelow) {
  EXPECT_TRUE(isA(C::EOverflow, C::EOverflow));
  EXPECT_TRUE(isA(C::EOverflow, C::EMathError));
  EXPECT_TRUE(isA(C::EOverflow, C::EExternal));
  EXPECT_TRUE(isA(C::EOverflow, C::Exception));
  EXPECT_TRUE(isA(C::EOverflow, C::TObject));
  EXPECT_FALSE(isA(C::EOverflow, C::EIntError));
  EXPECT_FALSE(isA(C::EMathError, C::EOverflow));
  // I/O errors lie outside the EExternal branch, so a handler for EExternal lets them pass.
  EXPECT_FALSE(isA(C::EInOutError, C::EExternal));
  EXPECT_FALSE(isA(C::TObject, C::Exception));
  EXPECT_TRUE(isA(C::ENoMonitorSupportException, C::EMonitor));
  EXPECT_STREQ(classNameOf(C::TObject), "TObject");
  EXPECT_STREQ(classNameOf(C::EHeapException), "EHeapException");
}

TEST(FailureClasses, OutOfMemoryStandsForTheRunTimesBadAlloc) {
  const Failure failure = outOfMemoryFailure();
  EXPECT_STREQ(classNameOf(failure.type), "EOutOfMemory");
  EXPECT_EQ(messageText(failure), "Out of memory");
}

// TObject is above Exception, where messages begin; the result is an empty text, not a failure.
TEST(FailureClasses, AnObjectOutsideTheTreeHasNoMessage) {
  EXPECT_TRUE(messageOf(Failure{C::TObject}).view().empty());
}

TEST_F(FailureModel, CheckIoRaisesOnceAndClears) {
  EXPECT_NO_THROW(checkIo());
  // The code is cleared although checkIo leaves by throwing, so the clearing has to come before
  // the throw. Otherwise the same error would be raised again at the next check.
  pendingIoError = invalidNumericInput;
  try {
    checkIo();
    FAIL() << "checkIo returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.type, C::EInOutError);
    EXPECT_EQ(failure.errorCode, 106);
    EXPECT_EQ(messageText(failure), "Invalid numeric input");
    EXPECT_NE(failure.raiseAddress, nullptr);
  }
  EXPECT_EQ(pendingIoError, 0);
  EXPECT_NO_THROW(checkIo());
}

struct IoCase {
  std::int32_t code;
  const char* message;
};

void PrintTo(const IoCase& c, std::ostream* out) {
  *out << c.code;
}

class IoMessages : public FailureModel, public ::testing::WithParamInterface<IoCase> {};

TEST_P(IoMessages, EInOutErrorCarriesTheCodeAndItsMessage) {
  pendingIoError = GetParam().code;
  try {
    checkIo();
    FAIL() << "checkIo returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.type, C::EInOutError);
    EXPECT_EQ(failure.errorCode, GetParam().code);
    EXPECT_EQ(messageText(failure), GetParam().message);
  }
}

// Codes without a text of their own, such as 6 and 105, fall back to "I/O error" and the signed
// number. The last row is the least 32-bit value, which has no positive counterpart: code that
// negated it to print the digits would overflow. It is spelt as a subtraction because 2147483648
// does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Codes, IoMessages,
    ::testing::Values(IoCase{2, "File not found"}, IoCase{3, "Invalid file name"},
                      IoCase{4, "Too many open files"}, IoCase{5, "File access denied"},
                      IoCase{6, "I/O error 6"}, IoCase{100, "Read beyond end of file"},
                      IoCase{101, "Disk full"}, IoCase{105, "I/O error 105"},
                      IoCase{106, "Invalid numeric input"}, IoCase{-7, "I/O error -7"},
                      IoCase{-2147483647 - 1, "I/O error -2147483648"}));

// Kind 100 has no high bit to drop and lies past 26, the last kind listed above. raiseRunError
// then reports the pending I/O code, here 28, and clears it as checkIo does.
TEST_F(FailureModel, KindsBeyondTheTableTakeTheIoRoad) {
  pendingIoError = 28;
  try {
    raiseRunError(100, nullptr);
  } catch (const Failure& failure) {
    EXPECT_EQ(messageText(failure), "I/O error 28");
  }
  EXPECT_EQ(pendingIoError, 0);
}

using F = platform::FaultKind;

struct FaultCase {
  platform::FaultKind fault;
  std::uint32_t code;
  std::uint8_t kind;
  std::uint8_t runErrorNumber;
  const char* className;
  const char* message;
};

// Different faults may share a kind: invalid, stack check and inexact all become 6, denormal joins
// underflow at 9. Faults without a class of their own become kind 22, whose message shows the code
// in hexadecimal without leading zeros, and whose run error number is 255 here though the kind's
// table entry holds 0. Access violations have a test of their own, since their text depends on
// addresses.
const FaultCase faultCases[] = {
    {F::integerDivideByZero, 0xC0000094, 3, 200, "EDivByZero", "Division by zero"},
    {F::arrayBounds, 0xC000008C, 4, 201, "ERangeError", "Range check error"},
    {F::integerOverflow, 0xC0000095, 5, 215, "EIntOverflow", "Integer overflow"},
    {F::floatInvalid, 0xC0000090, 6, 207, "EInvalidOp", "Invalid floating point operation"},
    {F::floatStackCheck, 0xC0000092, 6, 207, "EInvalidOp", "Invalid floating point operation"},
    {F::floatInexact, 0xC000008F, 6, 207, "EInvalidOp", "Invalid floating point operation"},
    {F::floatDivideByZero, 0xC000008E, 7, 200, "EZeroDivide", "Floating point division by zero"},
    {F::floatOverflow, 0xC0000091, 8, 205, "EOverflow", "Floating point overflow"},
    {F::floatUnderflow, 0xC0000093, 9, 206, "EUnderflow", "Floating point underflow"},
    {F::floatDenormal, 0xC000008D, 9, 206, "EUnderflow", "Floating point underflow"},
    {F::privilegedInstruction, 0xC0000096, 12, 218, "EPrivilege", "Privileged instruction"},
    {F::controlC, 0xC000013A, 13, 217, "EControlC", "Control-C hit"},
    {F::stackOverflow, 0xC00000FD, 14, 202, "EStackOverflow", "Stack overflow"},
    {F::illegalInstruction, 0xC000001D, 22, 255, "EExternalException",
     "External exception C000001D"},
    {F::inPageError, 0xC0000006, 22, 255, "EExternalException", "External exception C0000006"},
    {F::breakpoint, 0x80000003, 22, 255, "EExternalException", "External exception 80000003"},
    {F::other, 0x0000002A, 22, 255, "EExternalException", "External exception 2A"},
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << std::hex << c.code;
}

class FaultTable : public FailureModel, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTable, ClassifyAndMakeTheFailure) {
  const FaultCase& c = GetParam();
  platform::FaultRecord record;
  record.kind = c.fault;
  // A named fault leaves the record's code at 0, so faultCodeOf must work it out from the kind;
  // only F::other takes the code from the record.
  record.code = c.fault == F::other ? c.code : 0;
  record.address = 0x4000;
  EXPECT_EQ(faultCodeOf(record), c.code);
  // The kind is reached by two ways, from the numeric code and from the FaultKind, and both must
  // agree.
  EXPECT_EQ(classifyFault(c.code), c.kind);
  EXPECT_EQ(static_cast<std::uint8_t>(failureKindOfFault(c.fault)), c.kind);
  EXPECT_EQ(faultRunErrorNumber(record), c.runErrorNumber);
  const Failure failure = makeFaultFailure(record);
  EXPECT_STREQ(classNameOf(failure.type), c.className);
  EXPECT_EQ(messageText(failure), c.message);
  EXPECT_TRUE(isA(failure.type, C::EExternal));
  EXPECT_EQ(failure.raiseAddress, reinterpret_cast<const void*>(0x4000));
}

INSTANTIATE_TEST_SUITE_P(Codes, FaultTable, ::testing::ValuesIn(faultCases));

TEST_F(FailureModel, AccessViolationTextWithAndWithoutItsModule) {
  platform::FaultRecord record;
  record.kind = F::accessViolation;
  record.address = 0x10;  // no module is mapped there
  record.write = true;
  record.accessed = 0xABC;
  EXPECT_EQ(messageText(makeFaultFailure(record)),
            "Access violation at address 00000010. Write of address 00000ABC");

  // The address of a function linked into this program lies in a mapped module, so the text gains
  // the module's name.
  const auto inProgram = reinterpret_cast<std::uintptr_t>(&classifyFault);
  record.address = inProgram;
  record.write = false;
  record.accessed = 0;
  char expectedAddress[32];
  // Eight digits is a minimum: 0x10 becomes 00000010, while a longer 64-bit address is printed
  // whole.
  std::snprintf(expectedAddress, sizeof expectedAddress, "%08llX",
                static_cast<unsigned long long>(inProgram));
  const Failure failure = makeFaultFailure(record);
  EXPECT_EQ(messageText(failure), std::string("Access violation at address ") + expectedAddress +
                                      " in module '" + testing::unitTestModule +
                                      "'. Read of address 00000000");
  EXPECT_STREQ(classNameOf(failure.type), "EAccessViolation");
  // With only a kind and no fault record there are no addresses to show, so the plain table
  // message stands.
  EXPECT_EQ(messageText(Failure{C::EAccessViolation, FailureKind::accessViolation}),
            "Access violation");  // made by raiseRunError, not from a fault
}

#if defined(__x86_64__)
TEST(FloatingPoint, ResetLoadsTheSettingsIntoTheUnit) {
  // Double precision and rounding towards zero, as another library might leave it.
  platform::resetFpu(0x0E7F);
  // Makes sure the foreign setting took hold, or the check after the reset would prove nothing. In
  // 0x0E7F bits 8-9 are 10 (double precision) and bits 10-11 are 11 (towards zero); in 0x133F they
  // are 11 and 00.
  ASSERT_EQ(platform::fpuControlWord(), 0x0E7F);
  resetFpu();
  // 64-bit significand, nearest, and the three faults masked in the unit;
  // bit 6 is reserved and always reads as one.
  EXPECT_EQ(platform::fpuControlWord() & ~0x0040, 0x133F);
}
#endif

// What another library might leave: rounding upwards and a flag raised. The
// reset, written to the registers themselves, leaves nearest and no flag on
// every processor.
TEST(FloatingPoint, ResetRoundsToNearestWithNoFlagRaised) {
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  // volatile forces the division to happen at run time. Folded by the compiler, it would raise no
  // flag.
  volatile double third = 1.0;
  third = third / 3.0;
  ASSERT_NE(std::fetestexcept(FE_INEXACT), 0);
  resetFpu();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  // This division is inexact and raises a flag itself, so it must follow the flag check. Rounded
  // to nearest, 1/10 is the double written 0.1; rounded towards zero it would be the one just
  // below.
  volatile double tenth = 1.0;
  tenth = tenth / 10.0;
  EXPECT_EQ(tenth, 0.1);
}

TEST(FloatingPoint, ThreeFaultsAreFlaggedAndTheOthersStaySilent) {
  resetFpu();
  // 2^16383, with the largest finite exponent; its square is far out of range. The next value,
  // 2^-16382, is the least normal number, and its square lies below even the denormals.
  const Extended huge = Extended::fromBits({0x8000000000000000u, 0x7FFE});
  const Extended tiny = Extended::fromBits({0x8000000000000000u, 0x0001});
  const Extended one = Extended::fromInteger(1);
  // Each operation starts from flags of 0, so comparing with a single flag also shows that no
  // other was set.
  const auto flagsOf = [](auto operation) {
    ArithmeticFlags flags = 0;
    operation(flags);
    return flags;
  };
  EXPECT_EQ(flagsOf([&](ArithmeticFlags& f) { multiply(huge, huge, f); }), overflowFlag);
  EXPECT_EQ(flagsOf([&](ArithmeticFlags& f) { divide(one, Extended(), f); }), divideByZeroFlag);
  EXPECT_EQ(flagsOf([&](ArithmeticFlags& f) { multiply(Extended(), Extended::infinity(), f); }),
            invalidOperationFlag);
  // Zero by zero is an invalid operation, unlike one by zero, which is a division by zero.
  EXPECT_EQ(flagsOf([&](ArithmeticFlags& f) { divide(Extended(), Extended(), f); }),
            invalidOperationFlag);
  EXPECT_EQ(flagsOf([&](ArithmeticFlags& f) { multiply(tiny, tiny, f); }), 0);  // to zero
  EXPECT_EQ(flagsOf([&](ArithmeticFlags& f) { divide(one, Extended::fromInteger(3), f); }),
            0);  // inexact
  ArithmeticFlags flags = 0;
  // 2^-16382 / 4 is 2^-16384, below the normal range, so the exponent field is 0.
  EXPECT_EQ(divide(tiny, Extended::fromInteger(4), flags).biasedExponent(), 0);  // a denormal
}

// Only one failure can be thrown, so the order of testing matters when two flags are set: division
// by zero and invalid operation both go before overflow. A change of that order must be made in
// testing::failureClassFor too, which the loop compares for flag values 0 to 7.
TEST(RaiseOnFlags, TheFirstFaultRaisesItsFailure) {
  using testing::raisedFor;
  EXPECT_EQ(raisedFor(0), "nothing");
  EXPECT_EQ(raisedFor(overflowFlag), "EOverflow");
  EXPECT_EQ(raisedFor(divideByZeroFlag | overflowFlag), "EZeroDivide");
  EXPECT_EQ(raisedFor(invalidOperationFlag | overflowFlag), "EInvalidOp");
  // The number tests name flags by the same table, without the failure model.
  for (unsigned flags = 0; flags < 8; ++flags) {
    EXPECT_EQ(raisedFor(static_cast<ArithmeticFlags>(flags)),
              testing::failureClassFor(static_cast<ArithmeticFlags>(flags)))
        << flags;
  }
}

}  // namespace
}  // namespace max3
