// The dialogue in-process over the fake platform: what reaches the platform,
// and in how many writes.
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "failure.h"
#include "support/fake_platform.h"
#include "support/sample_run.h"
#include "text_channel.h"

namespace max3 {
namespace {

using testing::FakePlatform;

// The answer waits in the program's buffer until closeChannels, so the check for no writes has to
// come before that call. The 35 bytes are 15 of prompt and 20 of answer, its CR and LF included.
TEST(Dialogue, ToAFileEverythingLeavesInOneWriteAtExit) {
  FakePlatform fake;
  fake.addInput(testing::sampleInput);
  const StoredNumbers stored = runDialogue();
  ASSERT_EQ(stored.count, 3u);
  EXPECT_EQ(stored.values[0], 3);
  EXPECT_EQ(stored.values[1], 7.5);
  EXPECT_EQ(stored.values[2], -2);
  EXPECT_TRUE(fake.outputWrites.empty());
  closeChannels();
  ASSERT_EQ(fake.outputWrites.size(), 1u);
  EXPECT_EQ(fake.outputWrites[0], testing::sampleOutput);
  EXPECT_EQ(fake.outputWrites[0].size(), 35u);
  EXPECT_EQ(pendingIoError, 0);
}

// No closeChannels here: both writes must have left by the time runDialogue returns. The input
// comes as two pieces, so the pause cannot find its line in what the first read brought.
TEST(Dialogue, OnATerminalThePromptLeavesBeforeTheFirstRead) {
  FakePlatform fake;
  fake.outputKind = platform::HandleKind::character;
  fake.addInput("3 7.5 -2\n");
  fake.addInput("\n");
  runDialogue();
  ASSERT_EQ(fake.outputWrites.size(), 2u);
  EXPECT_EQ(fake.outputWrites[0], "Zadej 3 cisla: ");
  EXPECT_EQ(fake.outputWrites[1], testing::sampleAnswer);
  EXPECT_EQ(fake.readCalls, 2);  // the pause waited for its own line
}

TEST(Dialogue, AFailureSkipsThePause) {
  FakePlatform fake;
  fake.addInput("1e400 2 3\n");
  fake.addInput("pause\n");
  runDialogue();
  closeChannels();
  EXPECT_EQ(fake.delivered, "Zadej 3 cisla: EOverflow: Floating point overflow\r\n");
  EXPECT_EQ(fake.readCalls, 1);
}

// The pause is a group of its own, with its own check.
TEST(Dialogue, AReadErrorInThePauseIsReportedAfterTheResult) {
  FakePlatform fake;
  fake.addInput("3 7.5 -2\n");
  // The second read, made by the pause, brings no bytes and error 5, which becomes the file access
  // message after a complete answer.
  fake.reads.push_back({"", 5});
  runDialogue();
  closeChannels();
  EXPECT_EQ(fake.delivered, testing::sampleOutput + "EInOutError: File access denied\r\n");
  EXPECT_EQ(pendingIoError, 0);
}

TEST(Dialogue, EachNumberIsStoredBeforeTheNextIsRead) {
  FakePlatform fake;
  // 1e309 is above the largest double, about 1.8e308, so the failure strikes before the second
  // value is stored and the count stays at 1.
  fake.addInput("7 1e309 x\n");
  const StoredNumbers stored = runDialogue();
  ASSERT_EQ(stored.count, 1u);
  EXPECT_EQ(stored.values[0], 7);
  EXPECT_EQ(pendingIoError, 0);  // the third token was never read
}

TEST(Dialogue, AFailingFailureLineEscapesTheGuard) {
  FakePlatform fake;
  // With no output the report of a failure fails as well, and that second failure reaches the
  // caller of runDialogue.
  fake.outputAvailable = false;
  try {
    runDialogue();
    FAIL() << "the failure line's check did not raise";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.type, FailureClass::EInOutError);
    EXPECT_EQ(failure.errorCode, outputOpenFailed);
  }
}

struct TieCase {
  double first, second, third;
  double expected;
};

TEST(Dialogue, LargestByStrictComparisonsTiesToTheLaterOperand) {
  const double inf = std::numeric_limits<double>::infinity();
  const TieCase cases[] = {
      {1, 2, 3, 3}, {3, 2, 1, 3}, {2, 3, 1, 3}, {3, 1, 2, 3}, {5, 5, 1, 5}, {-inf, -1, -2, -1},
  };
  for (const TieCase& c : cases)
    EXPECT_EQ(largestOf(c.first, c.second, c.third), c.expected);
  // EXPECT_EQ takes 0.0 and -0.0 as equal, so only the sign bit tells which operand was returned.
  // In a tie of all three it is the third's sign.
  EXPECT_TRUE(std::signbit(largestOf(0.0, -0.0, -0.0)));
  EXPECT_FALSE(std::signbit(largestOf(-0.0, 0.0, 0.0)));
  EXPECT_FALSE(std::signbit(largestOf(-0.0, -0.0, 0.0)));
  EXPECT_TRUE(std::signbit(largestOf(0.0, 0.0, -0.0)));
  // Zeros that do not tie all three: the first comparison is strict.
  EXPECT_FALSE(std::signbit(largestOf(-0.0, 0.0, -1.0)));
  // The first two tie above -1, and the result has the second's sign.
  EXPECT_TRUE(std::signbit(largestOf(0.0, -0.0, -1.0)));
  EXPECT_FALSE(std::signbit(largestOf(-0.0, -1.0, 0.0)));
  EXPECT_TRUE(std::signbit(largestOf(-1.0, 0.0, -0.0)));
}

}  // namespace
}  // namespace max3
