// The two buffered text channels over standard input and standard output.
//
// Channel operations never raise: trouble is recorded as a code in
// pendingIoError and the operation returns normally. Turning a pending code
// into a failure is the failure model's business (checkIo).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "handler_visible.h"
#include "numbers.h"
#include "platform.h"

namespace max3 {

// Codes the channels record besides the system's own.
inline constexpr std::int32_t inputOpenFailed = 104;
inline constexpr std::int32_t outputOpenFailed = 105;
inline constexpr std::int32_t invalidNumericInput = 106;

// The pending I/O error, 0 for none. Channel operations store only non-zero
// codes, a later one over an earlier; nothing here clears it. It is
// process-wide, as the channels are, and a lock-free atomic, so that a fault
// handler may read it: thread-local storage is not safe to touch there.
extern constinit HandlerVisible<std::int32_t> pendingIoError;

enum class ChannelState : std::uint8_t { closed, openForInput, openForOutput };

// Every line end written is CR LF, and a byte 26 in the input is its end.
inline constexpr std::uint32_t channelCapacity = 128;
inline constexpr std::uint8_t endOfInputByte = 26;

struct TextChannel;

// How a channel moves its bytes, chosen when it opens: the input channel
// fills its buffer from the handle, the output channel delivers its buffer
// to the handle, at every statement end or only when full.
struct BufferPolicy {
  std::int32_t (*fill)(TextChannel& channel);     // input only; 0 or the code
  std::int32_t (*deliver)(TextChannel& channel);  // output only; 0 or the code
  void (*statementEnd)(TextChannel& channel);
};

struct TextChannel {
  platform::StandardStream stream = platform::StandardStream::input;  // its standard stream
  // The system's streams it reads and writes through, set when the channels
  // are prepared (a test puts a double there).
  const platform::StreamOperations* streams = nullptr;
  platform::Handle handle = platform::invalidHandle;
  ChannelState state = ChannelState::closed;
  std::uint32_t capacity = 0;
  std::uint32_t position = 0;  // input: next byte; output: bytes waiting
  std::uint32_t fill = 0;      // input: valid bytes
  const BufferPolicy* policy = nullptr;
  std::uint8_t buffer[channelCapacity] = {};
};

TextChannel& inputChannel();
TextChannel& outputChannel();

// What a fault handler may know of the output channel: the fields a delivery
// needs, copied into lock-free atomics as the byte path changes them. The
// handler reads these and never the channel itself, which it may have
// interrupted half-way; the bytes it delivers are the buffer's first
// `waiting`, which the byte path had written before it counted them.
struct DeliveryView {
  HandlerVisible<const platform::StreamOperations*> streams{nullptr};
  HandlerVisible<platform::Handle> handle{platform::invalidHandle};  // invalid unless open
  HandlerVisible<std::uint32_t> waiting{0};
  // The code of the last write to the handle, 0 when it succeeded.
  HandlerVisible<std::int32_t> lastDelivery{0};
};
extern constinit DeliveryView outputView;

// Counts the output buffer's first `count` bytes as waiting, for a fault
// handler to deliver. The fence keeps the bytes' copy into the buffer before
// the count's store, as the handler sees them (it emits no instruction:
// the handler runs on this thread, so only the compiler could reorder
// them). It is read, not tested: no test can show a compiler's reordering.
inline void countWaiting(std::uint32_t count) {
  std::atomic_signal_fence(std::memory_order_release);
  outputView.waiting = count;
}

// Both channels closed with empty buffers, as at start-up, over `streams`.
void prepareChannels(const platform::StreamOperations& streams);

// Delivery policies of the output channel.
extern const BufferPolicy eachStatement;  // character device: deliver every statement
extern const BufferPolicy whenFull;       // file or pipe: deliver full buffers only

struct CharResult {
  std::uint8_t byte;  // 26 at the end
  bool end;
};

// Opens a standard channel on first use; whether it is open in its direction.
bool ensureOpen(TextChannel& channel);

// What the inline fast paths below leave to a call.
CharResult readCharFromHandle(TextChannel& channel);
TextChannel& writeBytesThroughDelivery(TextChannel& channel, const std::uint8_t* bytes,
                                       std::uint32_t count);

// The next input byte, or the end result (byte 26, end set) at the end of
// input and when a read fails. Opens the input channel on first use.
inline CharResult readChar(TextChannel& channel) {
  if (channel.state == ChannelState::openForInput && channel.position < channel.fill &&
      channel.buffer[channel.position] != endOfInputByte) {
    return {channel.buffer[channel.position++], false};
  }
  return readCharFromHandle(channel);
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
    countWaiting(channel.position);  // only the output channel is written
    return channel;
  }
  return writeBytesThroughDelivery(channel, bytes, count);
}

TextChannel& writeSpaces(TextChannel& channel, std::int32_t count);
TextChannel& writePadded(TextChannel& channel, const ShortText& text, std::int32_t width);
TextChannel& writeText(TextChannel& channel, std::u16string_view text);
// The line end of every line the program writes, on every platform.
inline constexpr std::uint8_t crLf[2] = {13, 10};
TextChannel& writeLine(TextChannel& channel);
void flushChannel(TextChannel& channel);
std::int32_t forceFlush(TextChannel& channel);
// Delivers what the output channel holds, at exit.
void closeChannels();
// The same from a fault handler, through outputView alone: delivers the
// bytes waiting, records a failed write as forceFlush does, and returns its
// code.
std::int32_t deliverAfterFault();

// What the exit path and the report take of the output channel, read from
// outputView, so a fault handler may ask too: the stream table the channels
// run over (the system's before they are prepared), and the code of the
// last write to the output, 0 when it succeeded.
const platform::StreamOperations& channelStreams();
std::int32_t lastDeliveryError();

}  // namespace max3
