// How the process ends: the one exit path with its exit status, and the
// run-error line of a run-time error met while the failure model is not in
// place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform.h"

namespace max3 {

// Sets the exit status and runs the exit path: the run-error line if one is
// due, the failure model's take-down, the channels' last delivery, a report
// of output that delivery lost, and the end of the process.
[[noreturn]] void haltProcess(std::int32_t status);

// Marks that a fault handler is on its way out: nothing is given back to the
// heap, and the channels are delivered only if their fields still agree.
void markFaultExit();

// Delivers what the output channel holds now, before anything else is
// written: on a fault's way out through the channel's delivery view alone,
// since the fault may have caught the channel half-way through an
// operation; otherwise by the channel itself.
void deliverHeldOutput();

// Writes bytes straight to a standard stream, not through a channel, by the
// streams the channels were prepared with; the result is ignored. The
// reports and the run-error line go out this way.
void writeToStandard(platform::StandardStream stream, const std::uint8_t* bytes,
                     std::uint32_t count);

// The run-error line, "Runtime error NNN at XXXXXXXX", without its line end.
struct RunErrorLine {
  char text[48];
  std::size_t length;
  std::string_view view() const { return {text, length}; }
};
RunErrorLine runErrorLine(std::int32_t status, const void* address);

}  // namespace max3
