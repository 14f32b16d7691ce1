// The two buffered text channels over standard input and standard output.
//
// Channel operations never raise: trouble is recorded as a code in
// pendingIoError and the operation returns normally. checkIo in the failure
// model turns a pending code into a failure.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace max3 {

// Codes the channels record besides the platform's own.
inline constexpr std::int32_t inputOpenFailed = 104;
inline constexpr std::int32_t outputOpenFailed = 105;
inline constexpr std::int32_t invalidNumericInput = 106;

// The pending I/O error, 0 for none. Channel operations only store non-zero
// codes; checkIo turns one into a failure and clears it. It is process-wide,
// as the channels are, so that a fault handler may read it: thread-local
// storage is not safe to touch there.
extern constinit std::int32_t pendingIoError;

enum class ChannelState : std::uint8_t { closed, openForInput, openForOutput };

inline constexpr std::uint16_t lineBreakFlag = 1;  // CR LF line ends; byte 26 ends input
inline constexpr std::uint16_t defaultLineBreakStyle = lineBreakFlag;
inline constexpr std::uint32_t channelCapacity = 128;
inline constexpr std::uint8_t endOfInputByte = 26;

struct TextChannel;

// What a channel does to move bytes, at the end of a write statement, and
// when it closes; chosen when it opens.
struct ChannelOperations {
  std::int32_t (*transfer)(TextChannel& channel);
  void (*statementEnd)(TextChannel& channel);
  void (*close)(TextChannel& channel);
};

struct TextChannel {
  platform::StandardStream stream;  // which standard stream it is bound to
  platform::Handle handle = platform::invalidHandle;
  ChannelState state = ChannelState::closed;
  std::uint16_t flags = 0;
  std::uint32_t capacity = 0;
  std::uint32_t position = 0;  // input: next byte; output: bytes waiting
  std::uint32_t fill = 0;      // input: valid bytes
  // Output: the code of the last write to the handle, 0 when it succeeded.
  // Checked at exit, so that output lost in the final delivery is reported.
  std::int32_t lastDelivery = 0;
  const ChannelOperations* operations = nullptr;
  std::uint8_t buffer[channelCapacity] = {};
};

TextChannel& inputChannel();
TextChannel& outputChannel();

// Both channels closed with empty buffers, as at start-up.
void prepareChannels();

// Delivery policies of the output channel.
extern const ChannelOperations eachStatement;  // character device: deliver every statement
extern const ChannelOperations whenFull;       // file or pipe: deliver full buffers only

struct CharResult {
  std::uint8_t byte;  // 26 at the end
  bool end;
};

bool ensureOpen(TextChannel& channel);

// The full roads, for what the inline fast paths below do not cover.
CharResult readCharFromPlatform(TextChannel& channel);
TextChannel& writeBytesThroughDelivery(TextChannel& channel, const std::uint8_t* bytes,
                                       std::uint32_t count);

// The next input byte, or the end result (byte 26, end set) at the end of
// input and when a read fails. Opens the input channel on first use.
inline CharResult readChar(TextChannel& channel) {
  if (channel.state == ChannelState::openForInput && channel.position < channel.fill &&
      channel.buffer[channel.position] != endOfInputByte) {
    return {channel.buffer[channel.position++], false};
  }
  return readCharFromPlatform(channel);
}

// Steps back over the byte that readChar has just returned. At the start of
// the buffer there is nothing to step back over, and it does nothing.
inline void unreadChar(TextChannel& channel) {
  if (channel.position > 0) --channel.position;
}

// Appends bytes; a buffer that becomes full is delivered at once. Opens the
// output channel on first use.
inline TextChannel& writeBytes(TextChannel& channel, const std::uint8_t* bytes,
                               std::uint32_t count) {
  if (channel.state == ChannelState::openForOutput && count < channel.capacity - channel.position) {
    std::memcpy(channel.buffer + channel.position, bytes, count);
    channel.position += count;
    return channel;
  }
  return writeBytesThroughDelivery(channel, bytes, count);
}

TextChannel& writeSpaces(TextChannel& channel, std::int32_t count);

// A short text: up to 255 bytes.
struct ShortText {
  std::uint8_t length = 0;
  std::uint8_t bytes[255];
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes), length}; }
};

TextChannel& writePadded(TextChannel& channel, const ShortText& text, std::int32_t width);
TextChannel& writeText(TextChannel& channel, std::u16string_view text);
TextChannel& writeLine(TextChannel& channel);
void flushChannel(TextChannel& channel);
std::int32_t forceFlush(TextChannel& channel);
// Whether the output channel's fields describe its buffer: false when a
// fault interrupted an operation half-way and a delivery could write
// beyond the buffer or through a torn operations table.
bool isConsistent(const TextChannel& channel);
void closeChannels();

}  // namespace max3
