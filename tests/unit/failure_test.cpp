#include "failure/failure.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <string>

#include "support/failures.h"
#include "support/text.h"

#include "channel/extended.h"
#include "channel/text_channel.h"

namespace max3 {
namespace {

using testing::ascii;

class FailureModel : public ::testing::Test {
 protected:
  void SetUp() override { pendingIoError = 0; }
  void TearDown() override { pendingIoError = 0; }
};

template <class Base>
bool isA(TObject* failure) {
  return dynamic_cast<Base*>(failure) != nullptr;
}

struct KindCase {
  std::uint8_t kind;
  const char* className;
  const char* message;
  std::uint8_t runErrorNumber;
  bool (*belongsToBase)(TObject*);
};

const KindCase kindCases[] = {
    {1, "EOutOfMemory", "Out of memory", 203, isA<EHeapException>},
    {2, "EInvalidPointer", "Invalid pointer operation", 204, isA<EHeapException>},
    {3, "EDivByZero", "Division by zero", 200, isA<EIntError>},
    {4, "ERangeError", "Range check error", 201, isA<EIntError>},
    {5, "EIntOverflow", "Integer overflow", 215, isA<EIntError>},
    {6, "EInvalidOp", "Invalid floating point operation", 207, isA<EMathError>},
    {7, "EZeroDivide", "Floating point division by zero", 200, isA<EMathError>},
    {8, "EOverflow", "Floating point overflow", 205, isA<EMathError>},
    {9, "EUnderflow", "Floating point underflow", 206, isA<EMathError>},
    {10, "EInvalidCast", "Invalid class typecast", 219, isA<Exception>},
    {11, "EAccessViolation", "Access violation", 216, isA<EExternal>},
    {12, "EPrivilege", "Privileged instruction", 218, isA<EExternal>},
    {13, "EControlC", "Control-C hit", 217, isA<EExternal>},
    {14, "EStackOverflow", "Stack overflow", 202, isA<EExternal>},
    {15, "EVariantError", "Invalid variant type conversion", 220, isA<Exception>},
    {16, "EVariantError", "Invalid variant operation", 221, isA<Exception>},
    {17, "EVariantError", "Variant method calls not supported", 222, isA<Exception>},
    {18, "EVariantError", "Error creating variant or safe array", 223, isA<Exception>},
    {19, "EVariantError", "Invalid argument", 224, isA<Exception>},
    {20, "EVariantError", "Variant or safe array index out of bounds", 225, isA<Exception>},
    {21, "EAssertionFailed", "Assertion failed", 227, isA<Exception>},
    {22, "EExternalException", "External exception %x", 0, isA<EExternal>},
    {23, "EIntfCastError", "Interface not supported", 228, isA<Exception>},
    {24, "ESafecallException", "Exception in safecall method", 229, isA<Exception>},
    {25, "EMonitorLockException", "Object lock not owned", 235, isA<EMonitor>},
    {26, "ENoMonitorSupportException", "Monitor support function not initialized", 236,
     isA<EMonitor>},
};

void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.className;
}

class EveryKind : public FailureModel, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EveryKind, RaisesItsClassWithItsMessageAtTheGivenAddress) {
  const KindCase& c = GetParam();
  const void* address = reinterpret_cast<const void*>(0x1234);
  try {
    // The high bit of the kind does not count.
    raiseRunError(static_cast<std::uint8_t>(c.kind | 0x80), address);
    FAIL() << "raiseRunError returned";
  } catch (Exception* failure) {
    const FailureHolder holder(failure);
    EXPECT_STREQ(failure->className(), c.className);
    EXPECT_EQ(ascii(failure->message), c.message);
    EXPECT_EQ(failure->raiseAddress, address);
    EXPECT_TRUE(c.belongsToBase(failure));
  }
  EXPECT_STREQ(failureKindTable[c.kind].className, c.className);
  EXPECT_EQ(failureKindTable[c.kind].runErrorNumber, c.runErrorNumber);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(kindCases));

TEST_F(FailureModel, AHandlerTakesItsClassAndEveryClassBelow) {
  bool takenAsMathError = false;
  try {
    try {
      raiseRunError(kindOverflow, nullptr);
    } catch (EIntError* wrong) {
      releaseFailure(wrong);
      FAIL() << "EIntError took EOverflow";
    }
  } catch (EMathError* failure) {
    const FailureHolder holder(failure);
    takenAsMathError = true;
  }
  EXPECT_TRUE(takenAsMathError);
}

TEST_F(FailureModel, PreMadeMemoryFailuresSurviveTheirRelease) {
  for (int round = 0; round < 2; ++round) {
    try {
      raiseRunError(kindOutOfMemory, nullptr);
    } catch (EOutOfMemory* failure) {
      EXPECT_EQ(failure, outOfMemoryFailure);
      releaseFailure(failure);
    }
  }
  EXPECT_EQ(ascii(outOfMemoryFailure->message), "Out of memory");
  EXPECT_EQ(ascii(invalidPointerFailure->message), "Invalid pointer operation");
}

TEST_F(FailureModel, AFailedAllocationRaisesOutOfMemory) {
  const std::size_t impossible = std::numeric_limits<std::size_t>::max() / 2;
  EXPECT_THROW(static_cast<void>(::operator new(impossible)), EOutOfMemory*);
}

TEST_F(FailureModel, CheckIoRaisesOnceAndClears) {
  EXPECT_NO_THROW(checkIo());
  pendingIoError = invalidNumericInput;
  try {
    checkIo();
    FAIL() << "checkIo returned";
  } catch (EInOutError* failure) {
    const FailureHolder holder(failure);
    EXPECT_EQ(failure->errorCode, 106);
    EXPECT_EQ(ascii(failure->message), "Invalid numeric input");
    EXPECT_NE(failure->raiseAddress, nullptr);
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
  } catch (EInOutError* failure) {
    const FailureHolder holder(failure);
    EXPECT_EQ(failure->errorCode, GetParam().code);
    EXPECT_EQ(ascii(failure->message), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, IoMessages,
    ::testing::Values(IoCase{2, "File not found"}, IoCase{3, "Invalid file name"},
                      IoCase{4, "Too many open files"}, IoCase{5, "File access denied"},
                      IoCase{6, "I/O error 6"}, IoCase{100, "Read beyond end of file"},
                      IoCase{101, "Disk full"}, IoCase{105, "I/O error 105"},
                      IoCase{106, "Invalid numeric input"}, IoCase{-7, "I/O error -7"},
                      IoCase{-2147483647 - 1, "I/O error -2147483648"}));

TEST_F(FailureModel, KindsBeyondTheTableTakeTheIoRoad) {
  pendingIoError = 28;
  try {
    raiseRunError(100, nullptr);
  } catch (EInOutError* failure) {
    const FailureHolder holder(failure);
    EXPECT_EQ(ascii(failure->message), "I/O error 28");
  }
  EXPECT_EQ(pendingIoError, 0);
}

struct FaultCase {
  std::uint32_t code;
  std::uint8_t kind;
  std::uint8_t runErrorNumber;
  const char* className;
  const char* message;
};

const FaultCase faultCases[] = {
    {0xC0000094, 3, 200, "EDivByZero", "Division by zero"},
    {0xC000008C, 4, 201, "ERangeError", "Range check error"},
    {0xC0000095, 5, 215, "EIntOverflow", "Integer overflow"},
    {0xC0000090, 6, 207, "EInvalidOp", "Invalid floating point operation"},
    {0xC0000092, 6, 207, "EInvalidOp", "Invalid floating point operation"},
    {0xC000008F, 6, 207, "EInvalidOp", "Invalid floating point operation"},
    {0xC000008E, 7, 200, "EZeroDivide", "Floating point division by zero"},
    {0xC0000091, 8, 205, "EOverflow", "Floating point overflow"},
    {0xC0000093, 9, 206, "EUnderflow", "Floating point underflow"},
    {0xC000008D, 9, 206, "EUnderflow", "Floating point underflow"},
    {0xC0000096, 12, 218, "EPrivilege", "Privileged instruction"},
    {0xC000013A, 13, 217, "EControlC", "Control-C hit"},
    {0xC00000FD, 14, 202, "EStackOverflow", "Stack overflow"},
    {0xC000001D, 22, 255, "EExternalException", "External exception C000001D"},
    {0x0000002A, 22, 255, "EExternalException", "External exception 2A"},
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << std::hex << c.code;
}

class FaultTable : public FailureModel, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTable, ClassifyAndMakeTheFailure) {
  const FaultCase& c = GetParam();
  EXPECT_EQ(classifyFault(c.code), c.kind);
  EXPECT_EQ(faultRunErrorNumber(c.code), c.runErrorNumber);
  platform::FaultRecord record;
  record.code = c.code;
  record.address = 0x4000;
  Exception* failure = makeFaultFailure(record);
  const FailureHolder holder(failure);
  EXPECT_STREQ(failure->className(), c.className);
  EXPECT_EQ(ascii(failure->message), c.message);
  ASSERT_TRUE(isA<EExternal>(failure));
  EXPECT_EQ(static_cast<EExternal*>(failure)->faultRecord.code, c.code);
  EXPECT_EQ(failure->raiseAddress, reinterpret_cast<const void*>(0x4000));
}

INSTANTIATE_TEST_SUITE_P(Codes, FaultTable, ::testing::ValuesIn(faultCases));

TEST_F(FailureModel, AccessViolationTextWithAndWithoutItsModule) {
  platform::FaultRecord record;
  record.code = platform::faultAccessViolation;
  record.address = 0x10;  // no module is mapped there
  record.parameters[0] = 1;
  record.parameters[1] = 0xABC;
  FaultMessageBuffer buffer;
  EXPECT_EQ(ascii(faultMessage(record, buffer)),
            "Access violation at address 00000010. Write of address 00000ABC");

  const auto inProgram = reinterpret_cast<std::uintptr_t>(&classifyFault);
  record.address = inProgram;
  record.parameters[0] = 0;
  record.parameters[1] = 0;
  char expectedAddress[32];
  std::snprintf(expectedAddress, sizeof expectedAddress, "%08llX",
                static_cast<unsigned long long>(inProgram));
  EXPECT_EQ(ascii(faultMessage(record, buffer)),
            std::string("Access violation at address ") + expectedAddress +
                " in module 'unit_tests'. Read of address 00000000");
  Exception* failure = makeFaultFailure(record);
  const FailureHolder holder(failure);
  EXPECT_STREQ(failure->className(), "EAccessViolation");
}

#if defined(__x86_64__)
TEST(FloatingPoint, ResetLoadsTheSettingsIntoTheUnit) {
  // Double precision and rounding towards zero, as another library might leave it.
  platform::resetFloatingPointUnit(0x0E7F);
  ASSERT_EQ(platform::floatingPointControlWord(), 0x0E7F);
  resetFpu();
  // 64-bit significand, nearest, and the three faults masked in the unit;
  // bit 6 is reserved and always reads as one.
  EXPECT_EQ(platform::floatingPointControlWord() & ~0x0040, defaultControlWord | 0x000D);
}
#endif

TEST(FloatingPoint, ThreeFaultsRaiseAndTheOthersStaySilent) {
  resetFpu();
  const Extended huge = Extended::fromBits({0x8000000000000000u, 0x7FFE});
  const Extended tiny = Extended::fromBits({0x8000000000000000u, 0x0001});
  using testing::raisedBy;
  EXPECT_EQ(raisedBy([&] { return huge * huge; }), "EOverflow");
  EXPECT_EQ(raisedBy([&] { return Extended::fromInteger(1) / Extended(); }), "EZeroDivide");
  EXPECT_EQ(raisedBy([&] { return Extended() * Extended::infinity(); }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { return Extended() / Extended(); }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { return tiny * tiny; }), "nothing");  // underflow: to zero
  EXPECT_EQ(raisedBy([&] { return Extended::fromInteger(1) / Extended::fromInteger(3); }),
            "nothing");                                                  // inexact
  EXPECT_TRUE((tiny / Extended::fromInteger(4)).biasedExponent() == 0);  // a denormal
}

}  // namespace
}  // namespace max3
