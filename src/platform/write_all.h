// A write that the system may take in parts: each system's single write says
// how many bytes it took, or that it took none and may be asked again, or
// that it failed; the rest follows from where it stopped, in order.
#pragma once

#include <cstdint>

namespace max3::platform {

// One write's outcome.
struct WriteOnce {
  std::uint32_t taken = 0;  // bytes the system took, at most those it was given
  std::int32_t error = 0;   // 0, or the system's error code: no more is written
};

// Writes all `count` bytes through `writeOnce(bytes, count)`, one write at a
// time; 0 once they are all out, or the code of the write that failed.
template <class WriteOnceFunction>
std::int32_t writeAll(const std::uint8_t* bytes, std::uint32_t count, WriteOnceFunction writeOnce) {
  while (count > 0) {
    const WriteOnce part = writeOnce(bytes, count);
    if (part.error != 0) return part.error;
    bytes += part.taken;
    count -= part.taken;
  }
  return 0;
}

}  // namespace max3::platform
