// What the program shows that depends on the system it was built for: its
// module name in the report, and the codes the system gives its streams.
#pragma once

#include <string>

namespace max3::testing {

#if MAX3_WINDOWS_PROGRAM
// Patterns of the module names in a report.
inline const std::string programModule = "max3\\.exe";
inline const std::string faultModule = "fault_program\\.exe";
// Standard output closed: a handle whose writes fail (ERROR_INVALID_HANDLE).
inline const std::string closedOutputMessage = "I/O error 6";
// The null device that is full: ERROR_HANDLE_DISK_FULL... as Wine has /dev/full.
inline const std::string fullDeviceMessage = "I/O error 112";
// A pipe whose reader has gone: Wine gives ERROR_PIPE_NOT_CONNECTED (Windows ERROR_NO_DATA, 232).
inline const std::string brokenPipeMessage = "I/O error 233";
// Standard input closed, or a directory: reads fail with ERROR_INVALID_FUNCTION.
inline const std::string closedInputMessage = "I/O error 1";
inline const std::string directoryInputMessage = "I/O error 1";
// A jump to address 0: with execution prevention the fault's first parameter
// is 8, which the access-violation text reads as a write.
inline const std::string fetchAccessWord = "(Read|Write)";
#else
inline const std::string programModule = "max3";
inline const std::string faultModule = "fault_program";
inline const std::string closedOutputMessage = "I/O error 105";
inline const std::string fullDeviceMessage = "I/O error 28";      // ENOSPC
inline const std::string brokenPipeMessage = "I/O error 32";      // EPIPE
inline const std::string closedInputMessage = "I/O error 104";    // no standard input
inline const std::string directoryInputMessage = "I/O error 21";  // EISDIR
inline const std::string fetchAccessWord = "Read";                // an instruction fetch
#endif

}  // namespace max3::testing
