// Raising failures: checkIo, run-time errors and arithmetic flags.
#include <cassert>

#include "exit_path.h"
#include "failure.h"
#include "run_state.h"
#include "text_channel.h"

namespace max3 {
namespace {

constexpr std::uint8_t kindOf(FailureKind kind) {
  return static_cast<std::uint8_t>(kind);
}

[[noreturn]] void raiseKind(FailureKind kind, const void* address) {
  raiseRunError(kindOf(kind), address);
}

}  // namespace

void setupFailureModel() {
  runState.failureModelInPlace = true;
}
void takeDownFailureModel() {
  runState.failureModelInPlace = false;
}
bool failureModelInPlace() {
  return runState.failureModelInPlace;
}

__attribute__((noinline)) void checkIo() {
  if (pendingIoError == 0) return;
  raiseRunError(kindOf(FailureKind::ioError), __builtin_return_address(0));
}

void raiseRunError(std::uint8_t kind, const void* address) {
  kind &= 0x7F;
  const bool ioError = kind == kindOf(FailureKind::ioError) || kind >= failureKindCount;
  if (!runState.failureModelInPlace) {
    // Nothing can be made: the run-error line reports the number instead,
    // and an I/O code stays pending.
    std::uint8_t number = kind;  // above the table: the kind itself
    if (kind == kindOf(FailureKind::ioError)) {
      number = static_cast<std::uint8_t>(pendingIoError & 0xFF);
    } else if (kind < failureKindCount) {
      number = failureKindTable[kind].runErrorNumber;
    }
    runState.runErrorAddress = address;
    haltProcess(number);
  }
  Failure failure;
  failure.raiseAddress = address;
  if (ioError) {
    failure.type = FailureClass::EInOutError;
    failure.errorCode = pendingIoError;
    pendingIoError = 0;
  } else {
    failure.kind = static_cast<FailureKind>(kind);
    failure.type = failureKindTable[kind].type;
  }
  throw failure;
}

__attribute__((noinline)) void raiseOnFlags(ArithmeticFlags flags) {
  // The arithmetic reports these three and no other.
  assert((flags & ~(invalidOperationFlag | divideByZeroFlag | overflowFlag)) == 0);
  if (flags == 0) return;
  const void* address = __builtin_return_address(0);
  if ((flags & invalidOperationFlag) != 0) raiseKind(FailureKind::invalidOp, address);
  if ((flags & divideByZeroFlag) != 0) raiseKind(FailureKind::zeroDivide, address);
  if ((flags & overflowFlag) != 0) raiseKind(FailureKind::overflow, address);
}

}  // namespace max3
