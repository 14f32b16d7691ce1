// The records beside a 64-bit ARM fault's registers, as the fault handler
// reads them: a syndrome record is read only when all of it lies inside the
// area and its own size says it is one. The walk itself runs on any machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "posix/fault_records.h"

namespace max3::platform::posix {
namespace {

// Data aborts from the same level, a write (bit 6) and a read, and an
// instruction abort.
constexpr std::uint64_t writeAbort = std::uint64_t{0x25} << 26 | 1u << 6;
constexpr std::uint64_t readAbort = std::uint64_t{0x25} << 26;
constexpr std::uint64_t fetchAbort = std::uint64_t{0x21} << 26 | 1u << 6;
constexpr std::uint32_t otherMagic = 0x46508001;

struct Head {
  std::size_t at;
  std::uint32_t magic;
  std::uint32_t length;
};

// An area of 64 bytes inside a larger buffer, so that what lies past its end
// can be set too: its record heads, and a syndrome at `syndromeAt`.
struct RecordCase {
  const char* name;
  std::initializer_list<Head> heads;
  std::size_t syndromeAt;
  std::uint64_t syndrome;
  AccessSyndrome expected;
};

const RecordCase recordCases[] = {
    {"AfterAnotherRecordAWrite",
     {{0, otherMagic, 16}, {16, syndromeRecordMagic, syndromeRecordSize}},
     24,
     writeAbort,
     AccessSyndrome::write},
    {"AfterAnotherRecordARead",
     {{0, otherMagic, 16}, {16, syndromeRecordMagic, syndromeRecordSize}},
     24,
     readAbort,
     AccessSyndrome::read},
    {"AnInstructionAbortTellsNothing",
     {{0, syndromeRecordMagic, syndromeRecordSize}},
     8,
     fetchAbort,
     AccessSyndrome::unknown},
    // The head fits in the area's last 8 bytes; the syndrome would lie past it.
    {"ASyndromePastTheEnd",
     {{0, otherMagic, 56}, {56, syndromeRecordMagic, syndromeRecordSize}},
     64,
     writeAbort,
     AccessSyndrome::unknown},
    {"ARecordWhoseSizeRunsPastTheEnd",
     {{0, otherMagic, 80}, {80, syndromeRecordMagic, syndromeRecordSize}},
     88,
     writeAbort,
     AccessSyndrome::unknown},
    {"ASizeOf0", {{0, syndromeRecordMagic, 0}}, 8, writeAbort, AccessSyndrome::unknown},
    {"ASizeOf4", {{0, syndromeRecordMagic, 4}}, 8, writeAbort, AccessSyndrome::unknown},
    {"ASizeOf8", {{0, syndromeRecordMagic, 8}}, 8, writeAbort, AccessSyndrome::unknown},
    {"ASizeOf24", {{0, syndromeRecordMagic, 24}}, 8, writeAbort, AccessSyndrome::unknown},
    {"TheEndRecordStopsTheWalk",
     {{0, 0, 0}, {16, syndromeRecordMagic, syndromeRecordSize}},
     24,
     writeAbort,
     AccessSyndrome::unknown},
};

class FaultRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(FaultRecords, AreReadOnlyWhereTheyLieWhole) {
  const RecordCase& c = GetParam();
  std::vector<unsigned char> bytes(256, 0);
  for (const Head& head : c.heads) {
    std::memcpy(bytes.data() + head.at, &head.magic, 4);
    std::memcpy(bytes.data() + head.at + 4, &head.length, 4);
  }
  std::memcpy(bytes.data() + c.syndromeAt, &c.syndrome, 8);
  EXPECT_EQ(accessSyndromeIn(bytes.data(), 64), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Areas, FaultRecords, ::testing::ValuesIn(recordCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace max3::platform::posix
