// Reading and writing numbers through the channels: the tokens' blanks and
// bytes, the pending codes, and the field's blanks beyond one append.
#include "number_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "max3/numbers.h"
#include "support/fake_platform.h"

namespace max3 {
namespace {

using testing::FakePlatform;

// Equality of doubles takes 0.0 and -0.0 as the same; their bits tell them apart.
std::uint64_t doubleBits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();

// Each test gets a fixture of its own, and so a fake platform with its own input.
class ReadingFromTheChannel : public ::testing::Test {
 protected:
  // Drops the reading's flags; tests that look at overflow call readReal themselves.
  double next() { return readReal(inputChannel()).value; }
  FakePlatform fake;
};

TEST_F(ReadingFromTheChannel, AnyByteUpTo32SeparatesTokens) {
  // The length is given because the text holds zero bytes, at which a plain literal would be cut.
  // The literal is split so that the digits 2 and 4 are not taken into the escapes before them.
  fake.addInput(
      std::string("\t1\0\0"
                  "2\f\r\n 3\x1F"
                  "4",
                  12));
  EXPECT_EQ(next(), 1);
  EXPECT_EQ(next(), 2);
  EXPECT_EQ(next(), 3);
  EXPECT_EQ(next(), 4);
  EXPECT_EQ(pendingIoError, 0);
}

TEST_F(ReadingFromTheChannel, SeventyDigitsMakeTwoTokens) {
  // A token holds at most 64 bytes: the 64 ones fill the first, and the six twos left of the same
  // run start the second.
  fake.addInput(std::string(64, '1') + "222222 9");
  readReal(inputChannel());
  EXPECT_EQ(next(), 222222);
  EXPECT_EQ(next(), 9);
}

TEST_F(ReadingFromTheChannel, ATokenOf64BytesLeavesItsBlank) {
  // 63 zeros and the 7 fill the 64 bytes exactly, so the token ends by its length and the line
  // feed must still be there for readChar.
  fake.addInput(std::string(63, '0') + "7\n");
  EXPECT_EQ(next(), 7);
  const CharResult c = readChar(inputChannel());
  EXPECT_EQ(c.byte, '\n');
}

TEST_F(ReadingFromTheChannel, HighBytesAreNeitherBlanksNorNumbers) {
  // Were 0xA0 a blank, the token would be 1 and the next number 2. As it is, the three bytes up to
  // the real blank form one bad token, and the next is 3.
  fake.addInput(
      "1\xA0"
      "2 3");
  readReal(inputChannel());
  EXPECT_EQ(pendingIoError, invalidNumericInput);
  EXPECT_EQ(next(), 3);
}

TEST_F(ReadingFromTheChannel, AtEndOfInputNumbersAreZero) {
  // Byte 26 ends the input, so the 3 behind it is not read. Asking again at the end, for a number
  // or for a line, leaves no code and makes no second read call.
  fake.addInput(
      std::string("1 2\x1A"
                  "3\n",
                  6));
  EXPECT_EQ(next(), 1);
  EXPECT_EQ(next(), 2);
  const double third = next();
  EXPECT_EQ(doubleBits(third), 0u);
  skipLine(inputChannel());
  EXPECT_EQ(pendingIoError, 0);
  EXPECT_EQ(fake.readCalls, 1);
}

TEST_F(ReadingFromTheChannel, A106StaysPendingThroughLaterGoodReads) {
  // The bad token is consumed, so reading goes on with 2, but the good reads do not clear its
  // code. The line feed after 3 is left unread, which is why skipLine stops there and not after
  // "next".
  fake.addInput("abc 2 3\nnext");
  readReal(inputChannel());
  EXPECT_EQ(next(), 2);
  EXPECT_EQ(next(), 3);
  skipLine(inputChannel());
  EXPECT_EQ(pendingIoError, invalidNumericInput);
  EXPECT_EQ(readChar(inputChannel()).byte, 'n');
}

TEST_F(ReadingFromTheChannel, AFailedReadInsideATokenParsesWhatCame) {
  fake.addInput("12");
  // The failed read, with code 5, ends the token as a blank would: the result is 12 and then 3,
  // not 123.
  fake.reads.push_back({"", 5});
  fake.addInput("3 ");
  EXPECT_EQ(next(), 12);
  EXPECT_EQ(pendingIoError, 5);
  EXPECT_EQ(next(), 3);
}

TEST_F(ReadingFromTheChannel, OverflowInsideReadingLeavesThe106Pending) {
  // 1e4933 is past the largest extended value, about 1.19e4932. Its overflow comes back in the
  // result's flags and does not replace the code that x left pending.
  fake.addInput("x 1e4933 5");
  readReal(inputChannel());
  EXPECT_EQ(readReal(inputChannel()).readFlags, overflowFlag);
  EXPECT_EQ(pendingIoError, invalidNumericInput);
  EXPECT_EQ(next(), 5);
}

TEST_F(ReadingFromTheChannel, AValueBeyondTheDoublesComesBackWithTheStoresOverflow) {
  // 1e309 fits the extended format but not a double, whose largest value is about 1.8e308, so only
  // the store overflows. -1e-400 is too small for a double and becomes -0.0 with no flag raised.
  fake.addInput("1e309 -1e-400");
  const ReadNumber beyond = readReal(inputChannel());
  EXPECT_EQ(beyond.readFlags, 0);
  EXPECT_EQ(beyond.storeFlags, overflowFlag);
  const ReadNumber tiny = readReal(inputChannel());
  EXPECT_EQ(tiny.readFlags | tiny.storeFlags, 0);
  EXPECT_EQ(doubleBits(tiny.value), doubleBits(-0.0));
  EXPECT_EQ(pendingIoError, 0);
}

TEST_F(ReadingFromTheChannel, SkipLineStopsAfterLfOnly) {
  // The carriage return does not end the line, so y is skipped with x.
  fake.addInput("x\ry\nz");
  skipLine(inputChannel());
  EXPECT_EQ(readChar(inputChannel()).byte, 'z');
}

TEST_F(ReadingFromTheChannel, SkipLineStopsAtEndOfInput) {
  fake.addInput("x\r");
  skipLine(inputChannel());
  EXPECT_TRUE(readChar(inputChannel()).end);
}

TEST(WriteFixed, AWidthOfAnySizeBelowTheTextAddsNoBlank) {
  testing::FakePlatform fake;
  writeFixed(outputChannel(), 7.5, least, 3);
  // An infinity has no decimals to print, so the least possible count of them changes nothing.
  writeFixed(outputChannel(), std::numeric_limits<double>::infinity(), least, least);
  closeChannels();
  EXPECT_EQ(fake.delivered, "7.500+Inf");
}

TEST(WriteFixed, OneAppendUpTo255AndTheRestOfTheBlanksInFront) {
  testing::FakePlatform fake;
  // The text 7.500 takes 5 of the 300 places, leaving 295 blanks.
  writeFixed(outputChannel(), 7.5, 300, 3);
  closeChannels();
  EXPECT_EQ(fake.delivered, std::string(295, ' ') + "7.500");
}

// The numbers' C interface reads a text of many numbers as the program
// reads its input: the same tokens, statuses and doubles, and a skipped
// line in the same place, over random texts of numbers, words, overflows,
// runs past 64 bytes and every kind of separator, byte 26 among them.
TEST(ReadingATextOfMany, TheInterfaceReadsAsTheInputChannel) {
  static const char* const pieces[] = {
      "3", "-7.5", "0.1", "2.538327", "1e15", "x", "12.5x", "1e400", "-1e5000", "1e5120", "+.5e-3",
      "e5", "\xc3\xa9", "57482338707189014917", "1.7976931348623157e308",
      // Bytes at the edges of the separators' and of the top bit, all within a token.
      "7!", "12345678\x7f-9", "5\x80", "0.000000001\xa0", "\xff+1",
      // Fractions read eight digits a step: 8, 17 and 19 digits in all, and 20.
      "0.12345678", "0.30000000000000004", "-1234567.123456789012", "1.2345678901234567890", ".5",
      "5.", "-.", "+0.25e1"};
  // The zero byte needs the count form, since a string built from a literal "\0" would be empty.
  const std::string blanks[] = {" ", "  ", "\t", "\n", "\r\n", std::string(1, '\0'), "\x1f"};
  std::mt19937 random(37);
  for (int round = 0; round < 1000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      if (random() % 17 == 0) {
        // From 60 to 79 equal digits, so that runs fall on both sides of the 64-byte limit and the
        // longer ones must split at the same place in both readers.
        text += std::string(60 + random() % 20, static_cast<char>('1' + random() % 9));
      } else {
        text += pieces[random() % std::size(pieces)];
      }
      text += blanks[random() % std::size(blanks)];
    }
    if (random() % 4 == 0) text.pop_back();  // the last token ends the text
    // The position may be anywhere from the front to the very end, so byte 26 can also cut a token
    // in two or leave no token at all.
    if (random() % 8 == 0) text.insert(random() % (text.size() + 1), 1, '\x1a');
    // From 0 to 3 tokens are read before the line is skipped; a text that ends sooner is read
    // without a skip.
    const std::size_t skipAt = random() % 4;

    FakePlatform fake;
    fake.addInput(text);
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0;; ++i) {
      if (i == skipAt) {
        skipLine(inputChannel());
        max3_skip_line(&cursor, end);
      }
      // A pending code outlasts later good reads, so it is cleared here to make the code seen
      // below belong to this token alone.
      pendingIoError = 0;
      const ReadNumber read = readReal(inputChannel());
      double value = -1;
      const int status = max3_next_double(&cursor, end, &value);
      int programs = MAX3_OK;
      // The interface has one overflow status for what the program keeps apart, a value too large
      // for the reading and one too large for the store.
      if (read.readFlags != 0 || read.storeFlags != 0) {
        programs = MAX3_OVERFLOW;
      } else if (pendingIoError == invalidNumericInput) {
        programs = MAX3_NOT_A_NUMBER;
      }
      // At the end the channel reports nothing special, just a positive zero without a code, while
      // the interface has a status for it.
      if (status == MAX3_END) {
        EXPECT_EQ(programs, MAX3_OK) << text;
        EXPECT_EQ(doubleBits(read.value), 0u) << text;
        break;
      }
      // Stops the test at the first difference, since the two readers may be out of step from
      // there on.
      ASSERT_EQ(status, programs) << text << " token " << i;
      // After an overflow the values are not compared; after a token that is no number they are,
      // so both sides must give the same double there too.
      if (status != MAX3_OVERFLOW) {
        ASSERT_EQ(doubleBits(value), doubleBits(read.value)) << text;
      }
    }
    pendingIoError = 0;
  }
}

}  // namespace
}  // namespace max3
