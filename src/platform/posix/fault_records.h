// What the kernel's records beside a fault's registers say of a memory
// access, read only as far as each record lies inside their area.
#pragma once

#include <cstddef>
#include <cstdint>

namespace max3::platform::posix {

// The 64-bit ARM kernel's records: each starts with its magic and its whole
// size, 32 bits each; the end is a record of magic 0. The syndrome record
// adds the exception syndrome register, 64 bits.
inline constexpr std::uint32_t syndromeRecordMagic = 0x45535201;
inline constexpr std::size_t recordHeadSize = 8;
inline constexpr std::size_t syndromeRecordSize = 16;

enum class AccessSyndrome : std::uint8_t { unknown, read, write };

// The syndrome of a data abort in `area`: a write or a read; unknown where
// there is no whole syndrome record, or it tells of no data abort.
AccessSyndrome accessSyndromeIn(const unsigned char* area, std::size_t size);

}  // namespace max3::platform::posix
