// A short byte text, as the field writer builds it and the channel appends it.
#pragma once

#include <cstdint>
#include <string_view>

namespace max3 {

// Up to 255 bytes with their length.
struct ShortText {
  std::uint8_t length = 0;
  std::uint8_t bytes[255];
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

}  // namespace max3
