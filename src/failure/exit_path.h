// How the process ends: the last-resort report of a failure that nothing
// took, and the one exit path with its exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure/failure.h"

namespace max3 {

extern std::int32_t exitStatus;
extern const void* runErrorAddress;
// Reports go to the standard streams (set by the entry point; never cleared).
extern bool isConsole;

// Runs the start-up (last-resort handler, floating-point settings, closed
// channels, failure model), then `program` inside the last-resort handler,
// then the exit path. Never returns.
[[noreturn]] void runProgram(void (*program)());

// What a report shows of a failure: its class name and message; an object
// outside the failure tree has no message.
struct FailureView {
  const char* className;
  std::u16string_view message;
};
FailureView viewOf(const TObject* failure);

inline constexpr std::size_t reportCapacity = 1024;
// The report text, at most `capacity` characters; returns its length.
std::size_t formatFailureReport(const FailureView& failure, const void* address, char16_t* out,
                                std::size_t capacity);

// Writes the report to standard error, after delivering the output channel.
void showFailureReport(const FailureView& failure, const void* address);
[[noreturn]] void reportUnhandled(TObject* failure, const void* address);

// The run-error line, "Runtime error NNN at XXXXXXXX", without its line end.
struct RunErrorLine {
  char text[48];
  std::size_t length;
  std::string_view view() const { return {text, length}; }
};
RunErrorLine runErrorLine(std::int32_t status, const void* address);

// The exit path, with and without a status of its own.
[[noreturn]] void haltProcess(std::int32_t status);
[[noreturn]] void exitProcessNormally();

}  // namespace max3
