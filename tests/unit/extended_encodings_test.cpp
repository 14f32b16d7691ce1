// The encodings the x87 unit refuses as operands, in the software
// arithmetic: each operation on one is an invalid operation, never a
// division by zero or a value made up from its bits.
#include <gtest/gtest.h>

#include <string>

#include "channel/extended_soft.h"
#include "support/failures.h"

namespace max3 {
namespace {

using testing::raisedBy;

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

TEST_P(RefusedEncoding, IsAnInvalidOperationInEveryOperation) {
  const SoftExtended x = SoftExtended::fromBits(GetParam().bits);
  const SoftExtended one = SoftExtended::fromInteger(1);
  const SoftExtended zero;
  EXPECT_EQ(raisedBy([&] { x* one; }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { one* x; }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { x / one; }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { one / x; }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { x / zero; }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { x.magnitude().timesTenPlus(7); }), "EInvalidOp");
  EXPECT_EQ(raisedBy([&] { x.toDouble(); }), "EInvalidOp");
  EXPECT_FALSE(x == x);  // no order either
  EXPECT_FALSE(x < one || x > one || x <= one || x >= one);
}

INSTANTIATE_TEST_SUITE_P(Encodings, RefusedEncoding, ::testing::ValuesIn(refused),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(AcceptedEncoding, PseudoDenormalsAndQuietNansAreOperands) {
  // A pseudo-denormal (exponent zero, integer bit set) counts as 2^-16382.
  const SoftExtended pseudoDenormal = SoftExtended::fromBits({1ull << 63, 0});
  const SoftExtended two = SoftExtended::fromInteger(2);
  EXPECT_EQ(raisedBy([&] { pseudoDenormal* two; }), "nothing");
  EXPECT_EQ((pseudoDenormal * two).bits().signExponent, 2);
  const SoftExtended quiet = SoftExtended::fromBits({0xC000000000000001u, 0x7FFF});
  EXPECT_EQ(raisedBy([&] { quiet* two; }), "nothing");
  EXPECT_TRUE((quiet * two).isNan());
}

}  // namespace
}  // namespace max3
