// The records beside a 64-bit ARM fault's registers, as the fault handler
// reads them: a syndrome record is read only when all of it lies inside the
// area and its own size says it is one. The walk itself runs on any machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/posix/fault_records.h"

namespace max3::platform::posix {
namespace {

// A data abort from the same level, with bit 6 (a write) set or not.
constexpr std::uint64_t dataAbort = std::uint64_t{0x25} << 26;
constexpr std::uint64_t writeBit = 1u << 6;

// An area of `size` bytes inside a larger buffer, so that what lies past its
// end can be set too.
struct Area {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(256, 0);
  std::size_t size;
  void head(std::size_t at, std::uint32_t magic, std::uint32_t length) {
    std::memcpy(bytes.data() + at, &magic, 4);
    std::memcpy(bytes.data() + at + 4, &length, 4);
  }
  void word(std::size_t at, std::uint64_t value) { std::memcpy(bytes.data() + at, &value, 8); }
  AccessSyndrome syndrome() const { return accessSyndromeIn(bytes.data(), size); }
};

TEST(FaultRecords, ASyndromeRecordAfterAnotherTellsTheAccess) {
  Area area{.size = 64};
  area.head(0, 0x46508001, 16);  // some other record first
  area.head(16, syndromeRecordMagic, syndromeRecordSize);
  area.word(24, dataAbort | writeBit);
  EXPECT_EQ(area.syndrome(), AccessSyndrome::write);
  area.word(24, dataAbort);
  EXPECT_EQ(area.syndrome(), AccessSyndrome::read);
  // An instruction abort's syndrome tells nothing of a data access.
  area.word(24, std::uint64_t{0x21} << 26 | writeBit);
  EXPECT_EQ(area.syndrome(), AccessSyndrome::unknown);
}

TEST(FaultRecords, NothingPastTheAreaIsRead) {
  // The record's head fits in the area's last 8 bytes, its syndrome would lie
  // past the end: it is not read.
  Area area{.size = 64};
  area.head(0, 0x46508001, 56);
  area.head(56, syndromeRecordMagic, syndromeRecordSize);
  area.word(64, dataAbort | writeBit);
  EXPECT_EQ(area.syndrome(), AccessSyndrome::unknown);
  // Nor past a record whose size runs beyond the end.
  Area longer{.size = 64};
  longer.head(0, 0x46508001, 80);
  longer.head(80, syndromeRecordMagic, syndromeRecordSize);
  longer.word(88, dataAbort | writeBit);
  EXPECT_EQ(longer.syndrome(), AccessSyndrome::unknown);
}

TEST(FaultRecords, ARecordWhoseSizeIsNotItsOwnIsNotRead) {
  for (const std::uint32_t length : {0u, 4u, 8u, 24u}) {
    Area area{.size = 64};
    area.head(0, syndromeRecordMagic, length);
    area.word(8, dataAbort | writeBit);
    EXPECT_EQ(area.syndrome(), AccessSyndrome::unknown) << length;
  }
}

TEST(FaultRecords, TheEndRecordStopsTheWalk) {
  Area area{.size = 64};
  area.head(0, 0, 0);
  area.head(16, syndromeRecordMagic, syndromeRecordSize);
  area.word(24, dataAbort | writeBit);
  EXPECT_EQ(area.syndrome(), AccessSyndrome::unknown);
}

}  // namespace
}  // namespace max3::platform::posix
