// The last-resort report of a failure that nothing took, on standard error.
#pragma once

#include <cstddef>
#include <string_view>

#include "failure.h"

namespace max3 {

inline constexpr std::size_t reportCapacity = 1024;

// What a report shows of a failure.
struct ReportedFailure {
  const char* className;
  std::u16string_view message;
};

// The report text, at most `capacity` characters; returns its length.
std::size_t formatFailureReport(const ReportedFailure& failure, const void* address, char16_t* out,
                                std::size_t capacity);

// Delivers the output channel, then writes the report to standard error; a
// code still pending then replaces the failure, as checkIo would raise it.
void showFailureReport(const Failure& failure, const void* address);
// The report, then the exit path with status 1.
[[noreturn]] void reportUnhandled(const Failure& failure, const void* address);

// At exit: output that the output channel's last delivery lost is reported,
// unless a report has been written already; true when it was.
bool reportLostOutput();

}  // namespace max3
