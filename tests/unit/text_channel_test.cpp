/*
 * Runs the text channels against a fake platform, whose scripted reads and write results stand in
 * for real handles and which records what is delivered. Input cases follow bytes from a platform
 * read through the channel's buffer to the caller, including how an end or a failure is
 * remembered. Output cases follow appended bytes until a full buffer, a flush, a close or the
 * fault delivery sends them. The channels and pendingIoError are shared by the whole process, so
 * each test creates its FakePlatform before it touches a channel.
 */
#include "text_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace max3 {
namespace {

using testing::FakePlatform;

// The limit lets a test stop exactly at a buffer's edge: one more readChar could already cause the
// next platform read. The end's own byte is not added to the result.
std::string drain(TextChannel& channel, int limit = 1000) {
  std::string bytes;
  for (int i = 0; i < limit; ++i) {
    const CharResult c = readChar(channel);
    if (c.end) break;
    bytes += static_cast<char>(c.byte);
  }
  return bytes;
}

// Passes raw bytes, so unlike writeText no encoding step comes in between.
void append(TextChannel& channel, const std::string& bytes) {
  writeBytes(channel, reinterpret_cast<const std::uint8_t*>(bytes.data()),
             static_cast<std::uint32_t>(bytes.size()));
}

TEST(InputChannel, HandsOutBytesThenEndsForGoodAtByte26) {
  FakePlatform fake;
  // The literal is split because \x1A3 would be read as one hex escape. The explicit length of 5
  // counts byte 26 and the '3' behind it, which must never be handed out.
  fake.addInput(
      std::string("1 2\x1A"
                  "3",
                  5));
  EXPECT_EQ(drain(inputChannel()), "1 2");
  const CharResult again = readChar(inputChannel());
  EXPECT_TRUE(again.end);
  EXPECT_EQ(again.byte, 26);
  EXPECT_EQ(fake.readCalls, 1);
  EXPECT_EQ(fake.lastReadCapacity, 128u);
}

// A read of no bytes is kept as the end of input, so the later calls are answered without going
// back to the platform.
TEST(InputChannel, EmptyInputEndsWithoutASecondRead) {
  FakePlatform fake;
  EXPECT_TRUE(readChar(inputChannel()).end);
  EXPECT_TRUE(readChar(inputChannel()).end);
  EXPECT_TRUE(readChar(inputChannel()).end);
  EXPECT_EQ(fake.readCalls, 1);
  EXPECT_EQ(pendingIoError, 0);
}

TEST(InputChannel, OneReadPerBufferAndUnreadStepsBack) {
  FakePlatform fake;
  fake.addInput(std::string(200, 'a') + "b");
  // 201 bytes are waiting: the first 128 come from one read, and stopping there leaves the second
  // read to the next readChar.
  EXPECT_EQ(drain(inputChannel(), 128), std::string(128, 'a'));
  EXPECT_EQ(fake.readCalls, 1);
  EXPECT_EQ(readChar(inputChannel()).byte, 'a');
  unreadChar(inputChannel());
  EXPECT_EQ(readChar(inputChannel()).byte, 'a');
  EXPECT_EQ(fake.readCalls, 2);
  // One 'a' of the second buffer is already consumed, which leaves 200 - 128 - 1 = 71 before the
  // 'b'.
  EXPECT_EQ(drain(inputChannel()), std::string(71, 'a') + "b");
}

TEST(InputChannel, StepsBackNoFurtherThanTheBufferStart) {
  FakePlatform fake;
  fake.addInput("7");
  unreadChar(inputChannel());  // nothing read yet
  EXPECT_EQ(readChar(inputChannel()).byte, '7');
  EXPECT_TRUE(readChar(inputChannel()).end);
  // The kept end of input sits at the buffer's start; a step back there
  // must not make the channel read from the platform again.
  unreadChar(inputChannel());
  unreadChar(inputChannel());
  EXPECT_TRUE(readChar(inputChannel()).end);
  // One read brought the '7' and one found the end; the steps back added none.
  EXPECT_EQ(fake.readCalls, 2);
}

TEST(InputChannel, BrokenPipeIsEndOfInput) {
  FakePlatform fake;
  fake.reads.push_back({"", 0, true});
  EXPECT_TRUE(readChar(inputChannel()).end);
  EXPECT_EQ(pendingIoError, 0);
}

// A failed read looks like an end to its caller, but unlike an empty read it is not kept: the next
// call asks the platform again.
TEST(InputChannel, FailedReadRecordsItsCodeAndReadsAgainNextTime) {
  FakePlatform fake;
  fake.reads.push_back({"", 21});
  fake.addInput("7");
  EXPECT_TRUE(readChar(inputChannel()).end);
  EXPECT_EQ(pendingIoError, 21);
  const CharResult next = readChar(inputChannel());
  EXPECT_FALSE(next.end);
  EXPECT_EQ(next.byte, '7');
  EXPECT_EQ(pendingIoError, 21);  // a success never clears it
}

TEST(InputChannel, FailedOpenRecords104AndIsTriedAgain) {
  FakePlatform fake;
  fake.inputAvailable = false;
  EXPECT_TRUE(readChar(inputChannel()).end);
  EXPECT_EQ(pendingIoError, inputOpenFailed);
  EXPECT_EQ(inputChannel().state, ChannelState::closed);
  // Cleared by hand, since a successful open leaves an old code standing and the last check would
  // then fail.
  pendingIoError = 0;
  fake.inputAvailable = true;
  fake.addInput("x");
  EXPECT_EQ(readChar(inputChannel()).byte, 'x');
  EXPECT_EQ(pendingIoError, 0);
}

TEST(OutputChannel, FileOrPipeDeliversFullBuffersOnly) {
  FakePlatform fake;
  append(outputChannel(), std::string(300, 'x'));
  flushChannel(outputChannel());
  ASSERT_EQ(fake.outputWrites.size(), 2u);
  EXPECT_EQ(fake.outputWrites[0].size(), 128u);
  EXPECT_EQ(fake.outputWrites[1].size(), 128u);
  // 300 = 2 * 128 + 44: on a file or pipe flushChannel leaves the partial buffer waiting, and
  // closing sends it.
  EXPECT_EQ(outputChannel().position, 44u);
  closeChannels();
  ASSERT_EQ(fake.outputWrites.size(), 3u);
  EXPECT_EQ(fake.outputWrites[2].size(), 44u);
}

// Delivery happens when the buffer fills, 100 + 28 = 128, and does not wait for the next append to
// find it full.
TEST(OutputChannel, AnExactlyFullBufferIsDeliveredAtOnce) {
  FakePlatform fake;
  append(outputChannel(), std::string(100, 'a'));
  append(outputChannel(), std::string(28, 'b'));
  ASSERT_EQ(fake.outputWrites.size(), 1u);
  EXPECT_EQ(fake.outputWrites[0], std::string(100, 'a') + std::string(28, 'b'));
  EXPECT_EQ(outputChannel().position, 0u);
}

TEST(OutputChannel, CharacterDeviceDeliversEachStatement) {
  FakePlatform fake;
  fake.outputKind = platform::HandleKind::character;
  writeText(outputChannel(), u"Zadej 3 cisla: ");
  EXPECT_TRUE(fake.outputWrites.empty());
  flushChannel(outputChannel());
  writeText(outputChannel(), u"vetsi je: ");
  // On a character device the line end delivers by itself, so no flush follows here.
  writeLine(outputChannel());
  ASSERT_EQ(fake.outputWrites.size(), 2u);
  EXPECT_EQ(fake.outputWrites[0], "Zadej 3 cisla: ");
  EXPECT_EQ(fake.outputWrites[1], "vetsi je: \r\n");
}

TEST(OutputChannel, UnknownKindRecords105ClosesAndIsTriedAgain) {
  FakePlatform fake;
  fake.outputKind = platform::HandleKind::unknown;
  writeText(outputChannel(), u"abc");
  EXPECT_EQ(pendingIoError, outputOpenFailed);
  EXPECT_EQ(fake.closeCalls, 1);
  pendingIoError = 0;
  // Flushing a closed output neither opens it nor records a code; only the next write tries the
  // handle again.
  flushChannel(outputChannel());
  EXPECT_EQ(forceFlush(outputChannel()), 0);
  EXPECT_EQ(pendingIoError, 0);
  writeText(outputChannel(), u"abc");
  EXPECT_EQ(pendingIoError, outputOpenFailed);
  EXPECT_EQ(fake.closeCalls, 2);
  EXPECT_TRUE(fake.outputWrites.empty());
}

TEST(OutputChannel, MissingHandleRecords105) {
  FakePlatform fake;
  fake.outputAvailable = false;
  writeLine(outputChannel());
  EXPECT_EQ(pendingIoError, outputOpenFailed);
  EXPECT_EQ(outputChannel().state, ChannelState::closed);
}

TEST(OutputChannel, FailedDeliveryLosesItsBytesAndLaterAppendsProceed) {
  FakePlatform fake;
  fake.writeResults = {28, 0};
  append(outputChannel(), std::string(130, 'a'));  // the first 128 fail, the rest is dropped
  EXPECT_EQ(pendingIoError, 28);
  EXPECT_EQ(outputChannel().position, 0u);
  writeText(outputChannel(), u"ok");
  // forceFlush returns the result of its own delivery, not the older pending 28.
  EXPECT_EQ(forceFlush(outputChannel()), 0);
  EXPECT_EQ(fake.delivered, "ok");
  EXPECT_EQ(pendingIoError, 28);  // the old code stays pending
}

TEST(OutputChannel, ForceFlushReturnsAndRecordsTheCode) {
  FakePlatform fake;
  fake.writeResults = {32};
  writeText(outputChannel(), u"x");
  EXPECT_EQ(forceFlush(outputChannel()), 32);
  EXPECT_EQ(pendingIoError, 32);
}

TEST(OutputChannel, TheSystemsFixedTextsAreAsciiByteForByte) {
  FakePlatform fake;
  writeText(outputChannel(), u"Zadej 3 cisla: vetsi je: EInOutError: Invalid numeric input");
  closeChannels();
  EXPECT_EQ(fake.delivered, "Zadej 3 cisla: vetsi je: EInOutError: Invalid numeric input");
}

TEST(OutputChannel, SpacesAndPadding) {
  FakePlatform fake;
  writeSpaces(outputChannel(), 0);
  writeSpaces(outputChannel(), -5);
  EXPECT_EQ(outputChannel().state, ChannelState::closed);  // nothing opened
  writeText(outputChannel(), u"");
  EXPECT_EQ(outputChannel().state, ChannelState::openForOutput);
  EXPECT_EQ(outputChannel().position, 0u);

  ShortText text;
  text.length = 3;
  text.bytes[0] = 'a';
  text.bytes[1] = 'b';
  text.bytes[2] = 'c';
  writePadded(outputChannel(), text, 6);
  writePadded(outputChannel(), text, 2);  // longer than its field: written whole
  // More than one block of 64, so the padding is put together from 64 and 6.
  writeSpaces(outputChannel(), 70);
  closeChannels();
  EXPECT_EQ(fake.delivered, "   abcabc" + std::string(70, ' '));
}

TEST(OutputChannel, SpacesStopAtAPendingCodeBetweenBlocks) {
  FakePlatform fake;
  pendingIoError = 5;
  // The pending code is looked at only after a block: the first 64 spaces are still appended, the
  // other 136 are not.
  writeSpaces(outputChannel(), 200);
  EXPECT_EQ(outputChannel().position, 64u);
}

// The process's encoding is UTF-8 on POSIX systems and the ANSI code page on
// Windows, whose conversions the Windows layer's own tests try.
#if !defined(_WIN32)
TEST(OutputChannel, TextIsEncodedAsUtf8) {
  FakePlatform fake;
  writeText(outputChannel(), u"\u010D\u00E1 \xD83D\xDE00 \xD800!");
  closeChannels();
  EXPECT_EQ(fake.delivered, "\xC4\x8D\xC3\xA1 \xF0\x9F\x98\x80 ?!");
}
#endif

}  // namespace
}  // namespace max3

namespace max3 {
namespace {

// A fault may interrupt the byte path anywhere: what the handler delivers
// comes from the output's delivery view alone, so that fields torn half-way
// through an operation can neither stop the bytes already counted nor send
// any other.
TEST(DeliveryAfterAFault, SendsTheCountedBytesWhateverTheChannelHolds) {
  FakePlatform fake;
  TextChannel& output = outputChannel();
  append(output, "before the fault\r\n");
  // As a fault half-way through an operation might leave them.
  output.position = 5000;
  // With no capacity, policy or valid handle left, a delivery that consulted these fields could
  // not send the text.
  output.capacity = 0;
  output.policy = nullptr;
  output.handle = platform::invalidHandle;
  EXPECT_EQ(deliverAfterFault(), 0);
  ASSERT_EQ(fake.outputWrites.size(), 1u);
  EXPECT_EQ(fake.outputWrites[0], "before the fault\r\n");
  EXPECT_EQ(deliverAfterFault(), 0);  // nothing is sent twice
  EXPECT_EQ(fake.outputWrites.size(), 1u);
}

// The first append opens the channel and goes through the delivery; the
// ones after it that fit are copied inline, and count as waiting too.
TEST(DeliveryAfterAFault, SendsAppendsCopiedInlineAfterTheOpeningOne) {
  FakePlatform fake;
  TextChannel& output = outputChannel();
  append(output, "Zadej 3 cisla: ");
  append(output, "vetsi je: ");
  append(output, "   7.500\r\n");
  // The three appends make 15 + 10 + 10 = 35 bytes, too few to fill the buffer, so all of them are
  // still waiting here.
  EXPECT_EQ(deliverAfterFault(), 0);
  EXPECT_EQ(fake.delivered, "Zadej 3 cisla: vetsi je:    7.500\r\n");
}

TEST(DeliveryAfterAFault, RecordsAFailedWriteForTheReport) {
  FakePlatform fake;
  append(outputChannel(), "lost");
  fake.writeResults.push_back(28);
  EXPECT_EQ(deliverAfterFault(), 28);
  EXPECT_EQ(pendingIoError, 28);
  // The code is kept in the view as well as in pendingIoError.
  EXPECT_EQ(outputView.lastDelivery, 28);
  pendingIoError = 0;
}

TEST(DeliveryAfterAFault, ANeverOpenedOutputSendsNothing) {
  FakePlatform fake;
  // With no bytes counted there is nothing to send, and that counts as success.
  EXPECT_EQ(deliverAfterFault(), 0);
  EXPECT_TRUE(fake.outputWrites.empty());
}

}  // namespace
}  // namespace max3
