// What the program takes from the heap from main on, counted at the C
// library itself: this binary is linked as the program is, statically, with
// malloc, calloc, realloc, aligned_alloc (_aligned_malloc on Windows) and
// free wrapped, so that every
// block the C++ run-time, the unwinder or our code takes is seen. The byte
// path takes nothing; a raised failure takes its exception object, given back
// when it is caught; the first failure of a run also lets the unwinder take
// its blocks for searching the program's tables, some kept to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogue.h"
#include "failure.h"
#include "max3/numbers.h"
#include "support/failures.h"
#include "support/run_time.h"
#include "support/sample_run.h"
#include "text_channel.h"

namespace {

std::atomic<long> taken{0};
std::atomic<long> givenBack{0};
// While set, malloc finds no memory, as in a heap that has none left.
std::atomic<bool> heapExhausted{false};

}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
#if defined(_WIN32)
void* __real__aligned_malloc(std::size_t size, std::size_t alignment);
#else
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
#endif
void __real_free(void* block);

void* __wrap_malloc(std::size_t size) {
  ++taken;
  if (heapExhausted) return nullptr;
  return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
  ++taken;
  return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, std::size_t size) {
  ++taken;
  return __real_realloc(block, size);
}
#if defined(_WIN32)
void* __wrap__aligned_malloc(std::size_t size, std::size_t alignment) {
  ++taken;
  return __real__aligned_malloc(size, alignment);
}
#else
void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
  ++taken;
  return __real_aligned_alloc(alignment, size);
}
#endif
void __wrap_free(void* block) {
  if (block != nullptr) ++givenBack;
  __real_free(block);
}
}

namespace max3 {
namespace {

// The blocks the C++ run-time takes for itself on a run's first failure, its
// unwinder's for searching the program's unwinding tables (and on Windows
// its per-thread state), and those of them it keeps to the end: counted in
// the static programs of each system this suite runs on.
#if defined(_WIN64)
constexpr long unwinderBlocks = 12;
constexpr long unwinderKeeps = 10;
#elif defined(_WIN32)
constexpr long unwinderBlocks = 16;
constexpr long unwinderKeeps = 11;
#else
constexpr long unwinderBlocks = 2;
constexpr long unwinderKeeps = 1;
#endif

struct Taken {
  long blocks;
  long kept;  // not given back by the end
};

template <class Operation>
Taken takenBy(Operation&& operation) {
  const long before = taken.load();
  const long returnedBefore = givenBack.load();
  operation();
  const long blocks = taken.load() - before;
  return {blocks, blocks - (givenBack.load() - returnedBefore)};
}

void raiseAndCatch(std::uint8_t kind) {
  try {
    raiseRunError(kind, nullptr);
  } catch (const Failure& failure) {
    EXPECT_FALSE(messageOf(failure).view().empty() && kind != 0 && kind < 27);
  }
}

// The counts stand only once the run has raised one failure.
void raiseTheFirst() {
  pendingIoError = 28;
  raiseAndCatch(0);
  pendingIoError = 0;
}

TEST(Allocation, EachFailureTakesItsExceptionObjectAndGivesItBack) {
  raiseTheFirst();
  for (std::uint8_t kind = 0; kind < 40; ++kind) {
    pendingIoError = 28;
    const Taken raised = takenBy([kind] { raiseAndCatch(kind); });
    EXPECT_EQ(raised.blocks, 1) << "kind " << int{kind};
    EXPECT_EQ(raised.kept, 0) << "kind " << int{kind};
  }
  pendingIoError = 0;
  const Taken flagged = takenBy([] { testing::raisedFor(overflowFlag); });
  EXPECT_EQ(flagged.blocks, 1);
  EXPECT_EQ(flagged.kept, 0);
  platform::FaultRecord record;
  record.kind = platform::FaultKind::accessViolation;
  const Taken fault = takenBy([&] {
    try {
      throw makeFaultFailure(record);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.type, FailureClass::EAccessViolation);
    }
  });
  EXPECT_EQ(fault.blocks, 1);
  EXPECT_EQ(fault.kept, 0);
}

// With no memory left the run-time takes the exception object from its
// emergency pool: the failure is raised and taken all the same. Not on
// Windows: MinGW-w64's run-time asks the heap again and again until the stack
// overflows (failure.h). The test is left out there rather than skipped: a
// skip is reported through a thread-local that starts a watcher thread, and
// under Wine a process ending beside that thread now and then dies of
// SIGSEGV after its last line.
#if !defined(_WIN32)
TEST(Allocation, AFailureIsRaisedWithNoHeapLeft) {
  raiseTheFirst();
  FailureClass caught = FailureClass::TObject;
  heapExhausted = true;
  try {
    raiseRunError(static_cast<std::uint8_t>(FailureKind::overflow), nullptr);
  } catch (const Failure& failure) {
    caught = failure.type;
  }
  heapExhausted = false;
  EXPECT_EQ(caught, FailureClass::EOverflow);
}
#endif

// Counted in main, before any test could raise a failure.
Taken firstFailure{-1, -1};

TEST(Allocation, TheFirstFailureOfARunAlsoLetsTheUnwinderTakeItsBlocks) {
  EXPECT_EQ(firstFailure.blocks, 1 + unwinderBlocks);
  EXPECT_EQ(firstFailure.kept, unwinderKeeps);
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

struct DialogueCase {
  const char* input;
  long blocks;  // one exception object for each failure raised
};

TEST(Allocation, TheDialogueTakesNothingButItsFailuresExceptionObjects) {
  static const platform::StreamOperations streams = fixedStreams();
  raiseTheFirst();
  for (const DialogueCase c : {DialogueCase{"3 7.5 -2\n\n", 0}, DialogueCase{"1e400 2 3\n", 1},
                               DialogueCase{"x 1 2\n", 1}}) {
    served = c.input;
    keptLength = 0;
    prepareChannels(streams);
    const Taken run = takenBy([] {
      runDialogue();
      closeChannels();
    });
    EXPECT_EQ(run.blocks, c.blocks) << c.input;
    EXPECT_EQ(run.kept, 0) << c.input;
    EXPECT_TRUE(std::string(kept, keptLength).starts_with("Zadej 3 cisla: ")) << c.input;
  }
  served = testing::sampleInput.c_str();
  keptLength = 0;
  prepareChannels(streams);
  runDialogue();
  closeChannels();
  EXPECT_EQ(std::string(kept, keptLength), testing::sampleOutput);
  prepareChannels(platform::standardStreams());
}

// The numbers' C interface takes nothing from the heap, whatever it reads
// or writes, under the caller's settings or others.
TEST(Allocation, TheNumbersInterfaceTakesNothing) {
  const Taken taken = takenBy([] {
    const char text[] = "3 7.5 -2\n1e400 x 2.538327 57482338707189014917 1e-400 1e4933";
    const char* cursor = text;
    max3_reading reading{};
    char field[MAX3_FIELD_CAPACITY];
    while (max3_next_real(&cursor, text + sizeof text - 1, &reading) != MAX3_END) {
      max3_format_fixed(reading.value, 8, 3, field, sizeof field);
      max3_format_fixed_extended(reading.extended, 30, -1, field, sizeof field);
    }
    double value = 0;
    max3_read_double("1.7976931348623157e308", 22, &value);
    std::fesetround(FE_UPWARD);
    max3_read_real("0.1", 3, &reading);
    std::fesetround(FE_TONEAREST);
  });
  EXPECT_EQ(taken.blocks, 0);
}

}  // namespace
}  // namespace max3

// The tests' start-up, as the other unit tests have it, and the run's first
// failure counted before any test runs.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  max3::testing::startRunTime();
  max3::firstFailure = max3::takenBy([] { max3::raiseTheFirst(); });
  const int status = RUN_ALL_TESTS();
  max3::takeDownFailureModel();
  return status;
}
