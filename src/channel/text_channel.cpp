/*
 * Moves bytes between two static 128-byte buffers and the standard streams. Each channel opens on
 * first use, and opening picks the BufferPolicy whose function pointers later fill, deliver or end
 * a statement. The streams pointer is null until prepareChannels sets it, so that call must come
 * before the first read or write. On the output side each change of position is mirrored into
 * outputView, from which deliverAfterFault can send the held bytes without reading the channel's
 * fields.
 */
#include "text_channel.h"

#include <cstring>

namespace max3 {

constinit HandlerVisible<std::int32_t> pendingIoError{0};
constinit DeliveryView outputView;

namespace {

TextChannel input{platform::StandardStream::input};
TextChannel output{platform::StandardStream::output};

// Zero is filtered out so that a later success can't erase a code still waiting to be checked.
void record(std::int32_t code) {
  if (code != 0) pendingIoError = code;
}

// Both indexes are reset before the read, so a failed read leaves an empty buffer instead of stale
// bytes. A broken pipe returns 0 with fill still 0, which readCharFromHandle takes as the end of
// input and not as an error.
std::int32_t fillBuffer(TextChannel& channel) {
  channel.position = 0;
  channel.fill = 0;
  const platform::ReadResult result =
      channel.streams->read(channel.handle, channel.buffer, channel.capacity);
  if (result.brokenPipe) return 0;
  if (result.error != 0) return result.error;
  channel.fill = result.count;
  return 0;
}

// The position goes back to 0 even when the write fails, so lost bytes are not sent again and the
// buffer has room for what follows. An empty buffer returns early and leaves lastDelivery as the
// previous write set it.
std::int32_t deliverBuffer(TextChannel& channel) {
  if (channel.position == 0) return 0;
  const std::int32_t code =
      channel.streams->write(channel.handle, channel.buffer, channel.position);
  channel.position = 0;  // delivered or lost
  countWaiting(0);
  outputView.lastDelivery = code;
  return code;
}

void doNothing(TextChannel&) {}

// The direction a channel does not move bytes in.
std::int32_t nothingToMove(TextChannel&) {
  return 0;
}

void deliverStatement(TextChannel& channel) {
  record(deliverBuffer(channel));
}

const BufferPolicy inputOperations{fillBuffer, nothingToMove, doNothing};

bool openInput(TextChannel& channel) {
  channel.state = ChannelState::openForInput;
  channel.position = 0;
  channel.fill = 0;
  channel.capacity = channelCapacity;
  channel.policy = &inputOperations;
  std::int32_t error = 0;
  channel.handle = channel.streams->standardHandle(channel.stream, &error);
  if (channel.handle == platform::invalidHandle) {
    channel.state = ChannelState::closed;
    // The system's code is stored first and then replaced by inputOpenFailed below, so 104 is what
    // stays pending. The state is closed again, so the next ensureOpen makes a new attempt.
    record(error);
  }
  if (channel.state != ChannelState::openForInput) {
    record(inputOpenFailed);
    return false;
  }
  return true;
}

bool openOutput(TextChannel& channel) {
  channel.state = ChannelState::openForOutput;
  channel.position = 0;
  channel.capacity = channelCapacity;
  // Delivery only when full is the default; a character device replaces it below, so that each
  // statement end shows its text there.
  channel.policy = &whenFull;
  std::int32_t error = 0;
  channel.handle = channel.streams->standardHandle(channel.stream, &error);
  countWaiting(0);
  if (channel.handle == platform::invalidHandle) {
    channel.state = ChannelState::closed;
    record(error);
  } else {
    switch (channel.streams->kindOf(channel.handle)) {
      // A handle of unknown kind is closed and counts as a failed open, with outputOpenFailed as
      // the only code recorded.
      case platform::HandleKind::unknown:
        channel.streams->close(channel.handle);
        channel.state = ChannelState::closed;
        break;
      case platform::HandleKind::character:
        channel.policy = &eachStatement;
        break;
      case platform::HandleKind::other:
        break;
    }
  }
  if (channel.state != ChannelState::openForOutput) {
    outputView.handle = platform::invalidHandle;
    record(outputOpenFailed);
    return false;
  }
  // Published only once the handle has been accepted; until then deliverAfterFault finds an
  // invalid handle or a zero count and writes nothing.
  outputView.handle = channel.handle;
  return true;
}

constexpr std::uint8_t blankBlock[64] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace

const BufferPolicy eachStatement{nothingToMove, deliverBuffer, deliverStatement};
const BufferPolicy whenFull{nothingToMove, deliverBuffer, doNothing};

TextChannel& inputChannel() {
  return input;
}
TextChannel& outputChannel() {
  return output;
}

void prepareChannels(const platform::StreamOperations& streams) {
  for (TextChannel* channel : {&input, &output}) {
    // The assignment below puts every other field back to its default, so the stream is carried
    // over by hand. Bytes still held in the output buffer are dropped, not delivered.
    const platform::StandardStream stream = channel->stream;
    *channel = TextChannel{stream, &streams};
  }
  outputView.streams = &streams;
  outputView.handle = platform::invalidHandle;
  outputView.waiting = 0;
  outputView.lastDelivery = 0;
}

bool ensureOpen(TextChannel& channel) {
  if (channel.stream == platform::StandardStream::input) {
    return channel.state == ChannelState::openForInput || openInput(channel);
  }
  return channel.state == ChannelState::openForOutput || openOutput(channel);
}

// After a successful fill the loop goes round to take the first new byte. A byte 26 is returned
// without moving the position, so every later read meets it again and input stays ended.
CharResult readCharFromHandle(TextChannel& channel) {
  constexpr CharResult end{endOfInputByte, true};
  if (!ensureOpen(channel)) return end;
  for (;;) {
    if (channel.position < channel.fill) {
      const std::uint8_t byte = channel.buffer[channel.position];
      if (byte == endOfInputByte) return end;
      ++channel.position;
      return {byte, false};
    }
    const std::int32_t code = channel.policy->fill(channel);
    if (code != 0) {
      // Unlike the end of input, a failed read leaves the buffer empty, so the next call tries the
      // handle again.
      record(code);
      return end;
    }
    if (channel.fill == 0) {
      // The end of input is kept for good: the handle is not read again.
      channel.buffer[0] = endOfInputByte;
      channel.fill = 1;
      return end;
    }
  }
}

// With 120 bytes waiting and 20 to add, 8 fill the buffer, all 128 are delivered, and the other 12
// start the empty buffer. If a delivery fails, the rest of the bytes are dropped.
TextChannel& writeBytesThroughDelivery(TextChannel& channel, const std::uint8_t* bytes,
                                       std::uint32_t count) {
  if (!ensureOpen(channel)) return channel;
  for (;;) {
    const std::uint32_t free = channel.capacity - channel.position;
    // Strictly less, so an exact fit takes the path below: the buffer is delivered at once, and
    // the next pass copies nothing and returns.
    if (count < free) {
      std::memcpy(channel.buffer + channel.position, bytes, count);
      channel.position += count;
      countWaiting(channel.position);
      return channel;
    }
    std::memcpy(channel.buffer + channel.position, bytes, free);
    channel.position = channel.capacity;
    countWaiting(channel.position);
    const std::int32_t code = channel.policy->deliver(channel);
    if (code != 0) {
      record(code);
      return channel;
    }
    bytes += free;
    count -= free;
  }
}

// A count of 150 goes out as 64, 64 and 22; exactly 64 skips the loop and is written by the last
// call. Any pending code ends the loop after a block.
TextChannel& writeSpaces(TextChannel& channel, std::int32_t count) {
  if (count <= 0) return channel;
  while (count > 64) {
    writeBytes(channel, blankBlock, 64);
    count -= 64;
    if (pendingIoError != 0) return channel;
  }
  return writeBytes(channel, blankBlock, static_cast<std::uint32_t>(count));
}

TextChannel& writePadded(TextChannel& channel, const ShortText& text, std::int32_t width) {
  // Compared first, so that no width can overflow the subtraction.
  if (width > text.length) writeSpaces(channel, width - text.length);
  // A text as wide as the field or wider is written whole, not cut.
  return writeBytes(channel, text.bytes, text.length);
}

TextChannel& writeText(TextChannel& channel, std::u16string_view text) {
  // Converted piece by piece through a fixed buffer, so that no memory is taken.
  std::uint8_t bytes[channelCapacity];
  // The loop advances by what encodeText reports as consumed, so it ends only if each call takes
  // something from a non-empty text. An empty text still makes one pass, which opens a closed
  // output channel.
  do {
    std::size_t consumed = 0;
    const std::size_t length = platform::encodeText(text, consumed, bytes, sizeof bytes);
    writeBytes(channel, bytes, static_cast<std::uint32_t>(length));
    text.remove_prefix(consumed);
  } while (!text.empty());
  return channel;
}

TextChannel& writeLine(TextChannel& channel) {
  writeBytes(channel, crLf, 2);
  flushChannel(channel);
  return channel;
}

void flushChannel(TextChannel& channel) {
  // A channel not open for output may have no policy yet, so the state is tested before the
  // pointer is used.
  if (channel.state == ChannelState::openForOutput) channel.policy->statementEnd(channel);
}

std::int32_t forceFlush(TextChannel& channel) {
  if (channel.state != ChannelState::openForOutput) return 0;
  // Calls deliver instead of statementEnd, so that held bytes go out under whenFull too.
  const std::int32_t code = channel.policy->deliver(channel);
  record(code);
  return code;
}

std::int32_t deliverAfterFault() {
  const platform::StreamOperations* const streams = outputView.streams;
  const platform::Handle handle = outputView.handle;
  const std::uint32_t waiting = outputView.waiting;
  // The bytes counted are read after their count, as they were written
  // before it (see countWaiting).
  std::atomic_signal_fence(std::memory_order_acquire);
  if (streams == nullptr || handle == platform::invalidHandle || waiting == 0) return 0;
  if (waiting > channelCapacity) return 0;  // no count the byte path stores
  // Cleared before the write, so that a second call on the way out doesn't send the same bytes
  // twice.
  outputView.waiting = 0;
  const std::int32_t code = streams->write(handle, output.buffer, waiting);
  outputView.lastDelivery = code;
  record(code);
  return code;
}

// The input channel has nothing to deliver, and the standard handles stay
// open: they belong to the process.
void closeChannels() {
  static_cast<void>(forceFlush(output));
}

const platform::StreamOperations& channelStreams() {
  const platform::StreamOperations* const streams = outputView.streams;
  // The fallback lets the exit path write its messages even if prepareChannels has not run.
  return streams != nullptr ? *streams : platform::standardStreams();
}

std::int32_t lastDeliveryError() {
  return outputView.lastDelivery;
}

}  // namespace max3
