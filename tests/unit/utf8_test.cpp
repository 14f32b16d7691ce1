// File names' UTF-8 decoded for a report: every length of sequence, the ends
// of each range and of each surrogate half, and the ill-formed ones
// (overlong, surrogates, past U+10FFFF, cut short), each byte of which shows
// as '?'; and the report's UTF-16 encoded back, on each platform's encoder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform.h"
#if defined(_WIN32)
#include <windows.h>

#include "windows/code_pages.h"
#endif

namespace max3 {
namespace {

struct NameCase {
  const char* bytes;
  std::u16string_view decoded;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  for (const char* p = c.bytes; *p != '\0'; ++p)
    *out << std::hex << (static_cast<unsigned>(static_cast<unsigned char>(*p))) << ' ';
}

class ProgramName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProgramName, DecodesAsUtf16) {
  char16_t out[32];
  const std::size_t length = platform::decodeText(GetParam().bytes, out, std::size(out));
  EXPECT_EQ(std::u16string_view(out, length), GetParam().decoded);
}

// Well-formed names, each also encoded back from its UTF-16. The four-byte
// ones reach both ends of each surrogate half: U+10000 is D800 DC00, U+103FF
// D800 DFFF, U+10FC00 DBFF DC00, U+10FFFF DBFF DFFF.
const NameCase wellFormed[] = {
    {"max3", u"max3"},
    {"m\xC3\xA4x3", u"m\u00E4x3"},
    {"\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
    {"max3\xE2\x82\xAC", u"max3\u20AC"},
    {"\xE0\xA0\x80", u"\u0800"},
    {"\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
    {"\xEF\xBF\xBF", u"\uFFFF"},
    {"\xF0\x90\x80\x80", u"\U00010000"},
    {"\xF0\x90\x8F\xBF", u"\U000103FF"},
    {"max3\xF0\x9F\x90\x80", u"max3\U0001F400"},
    {"max3\xF0\x9F\x98\x80", u"max3\U0001F600"},
    {"\xF4\x8F\xB0\x80", u"\U0010FC00"},
    {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
};

INSTANTIATE_TEST_SUITE_P(WellFormed, ProgramName, ::testing::ValuesIn(wellFormed));

INSTANTIATE_TEST_SUITE_P(IllFormed, ProgramName,
                         ::testing::Values(  // Overlong forms of U+FFFF and of '/'.
                             NameCase{"\xF0\x8F\xBF\xBF", u"????"}, NameCase{"\xC0\xAF", u"??"},
                             NameCase{"\xE0\x9F\xBF", u"???"},
                             // The first and last of each surrogate half, and past U+10FFFF.
                             NameCase{"\xED\xA0\x80", u"???"}, NameCase{"\xED\xAF\xBF", u"???"},
                             NameCase{"\xED\xB0\x80", u"???"}, NameCase{"\xED\xBF\xBF", u"???"},
                             NameCase{"\xF4\x90\x80\x80", u"????"},
                             // Cut short, and a continuation byte with no lead.
                             NameCase{"a\xE2\x82", u"a??"}, NameCase{"\x80z", u"?z"}));

// The UTF-8 of a report's text: the report's own encoding here, and on
// Windows the same converter with the UTF-8 code page.
std::string utf8Of(std::u16string_view text) {
  std::uint8_t bytes[64];
  std::size_t consumed = 0;
#if defined(_WIN32)
  const std::size_t length =
      platform::windows::encodeInCodePage(CP_UTF8, text, consumed, bytes, sizeof bytes);
#else
  const std::size_t length =
      platform::encodeText(text, consumed, bytes, sizeof bytes, platform::TextUse::report);
#endif
  EXPECT_EQ(consumed, text.size());
  return {reinterpret_cast<const char*>(bytes), length};
}

class ReportText : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReportText, EncodesAsUtf8) {
  EXPECT_EQ(utf8Of(GetParam().decoded), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(WellFormed, ReportText, ::testing::ValuesIn(wellFormed));

#if !defined(_WIN32)
// A piece ends where the room does, inside a run of ASCII or before a
// character whose bytes would not all fit; the next piece goes on from there.
TEST(ChannelText, APieceEndsWhereTheRoomEnds) {
  struct PieceCase {
    std::u16string_view text;
    std::size_t capacity;
    std::string bytes;
    std::size_t consumed;
  };
  const PieceCase cases[] = {
      {u"Zadej 3 cisla: ", 5, "Zadej", 5},
      {u"ab\u010Dcd", 3, "ab", 2},
      {u"ab\u010Dcd", 4, "ab\xC4\x8D", 3},
      {u"\u010Dabc", 8,
       "\xC4\x8D"
       "abc",
       4},
      {u"a", 0, "", 0},
  };
  for (const PieceCase& c : cases) {
    std::uint8_t bytes[16];
    std::size_t consumed = 99;
    const std::size_t length = platform::encodeText(c.text, consumed, bytes, c.capacity);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), c.bytes) << c.capacity;
    EXPECT_EQ(consumed, c.consumed) << c.capacity;
  }
}
#endif

TEST(ProgramName, ACharacterThatDoesNotFitIsLeftOut) {
  char16_t out[5];
  // Four units fit, the pair for U+1F600 does not: the text stops before it.
  EXPECT_EQ(platform::decodeText("max\xF0\x9F\x98\x80", out, 4), 3u);
  EXPECT_EQ(platform::decodeText("max3\xF0\x9F\x98\x80", out, 5), 4u);
}

}  // namespace
}  // namespace max3
