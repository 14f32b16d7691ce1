// The encodings the x87 unit refuses as operands, in the software
// arithmetic: each operation on one is an invalid operation, never a
// division by zero or a value made up from its bits.
#include <gtest/gtest.h>

#include <string>

#include "extended_soft.h"

namespace max3 {
namespace {

struct Encoding {
  const char* name;
  ExtendedBits bits;
};

const Encoding refused[] = {
    {"PseudoZero", {0, 0x3FFF}},  // exponent set, significand zero
    {"Unnormal", {0x4000000000000000u, 0x3FFF}},
    {"LargestUnnormal", {0x7FFFFFFFFFFFFFFFu, 0x7FFE}},
    {"PseudoInfinity", {0, 0x7FFF}},
    {"NegativePseudoInfinity", {0, 0xFFFF}},
    {"PseudoNan", {0x4000000000000001u, 0x7FFF}},
    {"SignalingNan", {0x8000000000000001u, 0x7FFF}},
};

void PrintTo(const Encoding& e, std::ostream* out) {
  *out << e.name;
}

class RefusedEncoding : public ::testing::TestWithParam<Encoding> {};

template <class Operation>
ArithmeticFlags flagsOf(Operation&& operation) {
  ArithmeticFlags flags = 0;
  operation(flags);
  return flags;
}

TEST_P(RefusedEncoding, IsAnInvalidOperationInEveryOperation) {
  const SoftExtended x = SoftExtended::fromBits(GetParam().bits);
  const SoftExtended one = SoftExtended::fromInteger(1);
  const SoftExtended zero;
  using Flags = ArithmeticFlags;
  EXPECT_EQ(flagsOf([&](Flags& f) { multiply(x, one, f); }), invalidOperationFlag);
  EXPECT_EQ(flagsOf([&](Flags& f) { multiply(one, x, f); }), invalidOperationFlag);
  EXPECT_EQ(flagsOf([&](Flags& f) { divide(x, one, f); }), invalidOperationFlag);
  EXPECT_EQ(flagsOf([&](Flags& f) { divide(one, x, f); }), invalidOperationFlag);
  EXPECT_EQ(flagsOf([&](Flags& f) { divide(x, zero, f); }), invalidOperationFlag);
  EXPECT_EQ(flagsOf([&](Flags& f) { x.magnitude().timesTenPlus(7, f); }), invalidOperationFlag);
  EXPECT_EQ(flagsOf([&](Flags& f) { x.toDouble(f); }), invalidOperationFlag);
  EXPECT_FALSE(x == x);  // no order either
  EXPECT_FALSE(x < one || x > one || x <= one || x >= one);
}

INSTANTIATE_TEST_SUITE_P(Encodings, RefusedEncoding, ::testing::ValuesIn(refused),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(AcceptedEncoding, PseudoDenormalsAndQuietNansAreOperands) {
  // A pseudo-denormal (exponent zero, integer bit set) counts as 2^-16382.
  const SoftExtended pseudoDenormal = SoftExtended::fromBits({1ull << 63, 0});
  const SoftExtended two = SoftExtended::fromInteger(2);
  ArithmeticFlags flags = 0;
  EXPECT_EQ(multiply(pseudoDenormal, two, flags).bits().signExponent, 2);
  const SoftExtended quiet = SoftExtended::fromBits({0xC000000000000001u, 0x7FFF});
  EXPECT_TRUE(multiply(quiet, two, flags).isNan());
  EXPECT_EQ(flags, 0);
}

}  // namespace
}  // namespace max3
