/*
 * Serves the channels from whichever FakePlatform is alive. Its constructor makes it the active
 * one and prepares the channels over a table of plain functions, which reach its script and its
 * records through that pointer. The destructor hands the standard streams back before it clears
 * the pointer, because the functions use it without a null check.
 */
#include "support/fake_platform.h"

#include <cstdio>

#include "run_state.h"
#include "text_channel.h"

namespace max3::testing {
namespace {

FakePlatform* active = nullptr;
constexpr platform::Handle inputHandle = 10;
constexpr platform::Handle outputHandle = 11;
constexpr platform::Handle errorHandle = 12;

platform::Handle fakeStandardHandle(platform::StandardStream stream, std::int32_t* error) {
  bool available = false;
  platform::Handle handle = platform::invalidHandle;
  switch (stream) {
    case platform::StandardStream::input:
      available = active->inputAvailable;
      handle = inputHandle;
      break;
    case platform::StandardStream::output:
      available = active->outputAvailable;
      handle = outputHandle;
      break;
    case platform::StandardStream::error:
      available = active->errorAvailable;
      handle = errorHandle;
      break;
  }
  if (available) return handle;
  *error = active->unavailableError;
  return platform::invalidHandle;
}

platform::HandleKind fakeKindOf(platform::Handle handle) {
  return handle == outputHandle ? active->outputKind : platform::HandleKind::other;
}

platform::ReadResult fakeRead(platform::Handle, std::uint8_t* buffer, std::uint32_t capacity) {
  ++active->readCalls;
  active->lastReadCapacity = capacity;
  if (active->reads.empty()) return {};
  FakePlatform::Read& next = active->reads.front();
  // A scripted failure is one whole read: it gives 0 bytes, and any bytes in the same entry are
  // dropped with it.
  if (next.error != 0 || next.brokenPipe) {
    const platform::ReadResult result{0, next.error, next.brokenPipe};
    active->reads.pop_front();
    return result;
  }
  // A scripted read longer than the buffer is served over several reads.
  const std::uint32_t count =
      static_cast<std::uint32_t>(next.bytes.size() < capacity ? next.bytes.size() : capacity);
  next.bytes.copy(reinterpret_cast<char*>(buffer), count);
  next.bytes.erase(0, count);
  // An entry of 10 bytes read 4 at a time gives 4, 4 and 2 before it leaves; one without bytes
  // gives a single read of 0.
  if (next.bytes.empty()) active->reads.pop_front();
  return {count, 0, false};
}

std::int32_t fakeWrite(platform::Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
  const std::string text(reinterpret_cast<const char*>(bytes), count);
  // Writes to standard error succeed at once and use up none of the scripted results.
  if (handle == errorHandle) {
    active->errorWrites.push_back(text);
    return 0;
  }
  active->outputWrites.push_back(text);
  if (active->echoOutputToStandardError) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  std::int32_t result = 0;
  if (!active->writeResults.empty()) {
    result = active->writeResults.front();
    active->writeResults.pop_front();
  }
  // A write is delivered whole or not at all: a nonzero result keeps all its bytes out.
  if (result == 0) active->delivered += text;
  return result;
}

void fakeClose(platform::Handle) {
  ++active->closeCalls;
}

constexpr platform::StreamOperations fakeTable{fakeStandardHandle, fakeKindOf, fakeRead, fakeWrite,
                                               fakeClose};

}  // namespace

FakePlatform::FakePlatform() {
  // Set first, so that a table function called while the channels are prepared finds this object.
  active = this;
  prepareChannels(fakeTable);
  resetRunState();
}

FakePlatform::~FakePlatform() {
  prepareChannels(platform::standardStreams());
  resetRunState();
  active = nullptr;
}

}  // namespace max3::testing
