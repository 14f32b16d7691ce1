// Raising, catching and reporting a failure takes nothing of the program's
// from the heap: every operator new in this binary is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "channel/text_channel.h"
#include "dialogue/dialogue.h"
#include "failure/failure.h"
#include "support/failures.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace max3 {
namespace {

template <class Operation>
long allocationsIn(Operation&& operation) {
  const long before = allocations.load();
  operation();
  return allocations.load() - before;
}

TEST(Allocation, RaisingAndCatchingEveryKindTakesNothing) {
  for (std::uint8_t kind = 0; kind < 40; ++kind) {
    pendingIoError = 28;
    const long taken = allocationsIn([kind] {
      try {
        raiseRunError(kind, nullptr);
      } catch (const Failure& failure) {
        EXPECT_FALSE(messageOf(failure).view().empty() && kind != 0 && kind < 27);
      }
    });
    EXPECT_EQ(taken, 0) << "kind " << int{kind};
  }
  pendingIoError = 0;
}

TEST(Allocation, FlagsAndFaultsRaiseWithoutTakingAnything) {
  EXPECT_EQ(allocationsIn([] { testing::raisedFor(overflowFlag); }), 0);
  platform::FaultRecord record;
  record.kind = platform::FaultKind::accessViolation;
  EXPECT_EQ(allocationsIn([&] {
              try {
                throw makeFaultFailure(record);
              } catch (const Failure& failure) {
                EXPECT_EQ(failure.type, FailureClass::EAccessViolation);
              }
            }),
            0);
}

// Streams that serve and keep bytes in fixed buffers, so that nothing but
// the program can take memory while the dialogue runs.
const char* served = "";
char kept[256];
std::size_t keptLength = 0;

platform::StreamOperations fixedStreams() {
  platform::StreamOperations streams{};
  streams.standardHandle = [](platform::StandardStream stream, std::int32_t*) {
    return static_cast<platform::Handle>(stream);
  };
  streams.kindOf = [](platform::Handle) { return platform::HandleKind::other; };
  streams.read = [](platform::Handle, std::uint8_t* buffer, std::uint32_t capacity) {
    const std::size_t count = std::min<std::size_t>(std::strlen(served), capacity);
    std::memcpy(buffer, served, count);
    served += count;
    return platform::ReadResult{static_cast<std::uint32_t>(count), 0, false};
  };
  streams.write = [](platform::Handle, const std::uint8_t* bytes, std::uint32_t count) {
    const std::size_t room = std::min<std::size_t>(count, sizeof kept - keptLength);
    std::memcpy(kept + keptLength, bytes, room);
    keptLength += room;
    return std::int32_t{0};
  };
  streams.close = [](platform::Handle) {};
  return streams;
}

TEST(Allocation, TheDialoguesFailurePathTakesNothing) {
  static const platform::StreamOperations streams = fixedStreams();
  for (const char* input : {"1e400 2 3\n", "x 1 2\n", "3 7.5 -2\n\n"}) {
    served = input;
    keptLength = 0;
    prepareChannels(streams);
    EXPECT_EQ(allocationsIn([] {
                runDialogue();
                closeChannels();
              }),
              0)
        << input;
    EXPECT_TRUE(std::string(kept, keptLength).starts_with("Zadej 3 cisla: ")) << input;
  }
  EXPECT_EQ(std::string(kept, keptLength), "Zadej 3 cisla: vetsi je:    7.500\r\n");
  prepareChannels(platform::standardStreams());
}

}  // namespace
}  // namespace max3
