// Text in the code pages: the process's ANSI code page, read once, for what
// the channels write and for the tokens read; the OEM code page for the
// last-resort report, as the console shows it.
#include <windows.h>

#include "platform.h"
#include "utf16.h"
#include "windows/code_pages.h"

namespace max3::platform {
namespace windows {
namespace {

// The bytes of the first `count` characters, 0 when they do not convert.
int convertedLength(unsigned codePage, const char16_t* text, std::size_t count) {
  return WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(text),
                             static_cast<int>(count), nullptr, 0, nullptr, nullptr);
}

}  // namespace

std::size_t encodeInCodePage(unsigned codePage, std::u16string_view text, std::size_t& consumed,
                             std::uint8_t* out, std::size_t capacity) {
  // As many characters as fit, halving the piece until it does; a pair of
  // surrogates is never cut. A text the platform refuses gives no bytes.
  consumed = text.size();
  std::size_t count = text.size();
  for (;;) {
    if (count == 0) return 0;
    const int length = convertedLength(codePage, text.data(), count);
    if (length <= 0) return 0;
    if (static_cast<std::size_t>(length) <= capacity) break;
    std::size_t half = count / 2;
    if (half > 0 && isHighSurrogate(text[half - 1])) --half;
    if (half == 0) half = count >= 2 && isHighSurrogate(text[0]) ? 2 : 1;
    if (half >= count) return 0;  // one character longer than the room
    count = half;
  }
  consumed = count;
  const int written = WideCharToMultiByte(
      codePage, 0, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(count),
      reinterpret_cast<char*>(out), static_cast<int>(capacity), nullptr, nullptr);
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

std::uint32_t narrowInCodePage(unsigned codePage, std::uint8_t* bytes, std::uint32_t count) {
  wchar_t characters[256];
  if (count == 0) return 0;
  if (count > 256) count = 256;
  const int length = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes),
                                         static_cast<int>(count), characters, 256);
  for (int i = 0; i < length; ++i)
    bytes[i] = characters[i] < 0x80 ? static_cast<std::uint8_t>(characters[i]) : 0xFF;
  return length > 0 ? static_cast<std::uint32_t>(length) : 0;
}

}  // namespace windows

namespace {

// The ANSI code page, read once: the process's byte encoding.
unsigned processCodePage() {
  static const unsigned codePage = GetACP();
  return codePage;
}

}  // namespace

std::size_t encodeText(std::u16string_view text, std::size_t& consumed, std::uint8_t* out,
                       std::size_t capacity, TextUse use) {
  const unsigned codePage = use == TextUse::report ? CP_OEMCP : processCodePage();
  return windows::encodeInCodePage(codePage, text, consumed, out, capacity);
}

std::uint32_t narrowToCharacters(std::uint8_t* bytes, std::uint32_t count) {
  return windows::narrowInCodePage(processCodePage(), bytes, count);
}

}  // namespace max3::platform
