// File names' UTF-8 decoded for a report: every length of sequence, and the
// ill-formed ones (overlong, surrogates, past U+10FFFF, cut short), each
// byte of which shows as '?'.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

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

INSTANTIATE_TEST_SUITE_P(
    Names, ProgramName,
    ::testing::Values(NameCase{"max3", u"max3"}, NameCase{"m\xC3\xA4x3", u"m\u00E4x3"},
                      NameCase{"max3\xE2\x82\xAC", u"max3\u20AC"},
                      NameCase{"max3\xF0\x9F\x98\x80", u"max3\U0001F600"},
                      NameCase{"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                      NameCase{"\xEF\xBF\xBF", u"\uFFFF"},
                      // Overlong forms of U+FFFF and of '/', a surrogate, past U+10FFFF.
                      NameCase{"\xF0\x8F\xBF\xBF", u"????"}, NameCase{"\xC0\xAF", u"??"},
                      NameCase{"\xE0\x9F\xBF", u"???"}, NameCase{"\xED\xA0\x80", u"???"},
                      NameCase{"\xF4\x90\x80\x80", u"????"},
                      // Cut short, and a continuation byte with no lead.
                      NameCase{"a\xE2\x82", u"a??"}, NameCase{"\x80z", u"?z"}));

TEST(ProgramName, ACharacterThatDoesNotFitIsLeftOut) {
  char16_t out[5];
  // Four units fit, the pair for U+1F600 does not: the text stops before it.
  EXPECT_EQ(platform::decodeText("max\xF0\x9F\x98\x80", out, 4), 3u);
  EXPECT_EQ(platform::decodeText("max3\xF0\x9F\x98\x80", out, 5), 4u);
}

}  // namespace
}  // namespace max3
