// The small layer over the operating system. Everything the program asks of
// Linux goes through here, so that tests can put a fake in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace max3::platform {

using Handle = int;
inline constexpr Handle invalidHandle = -1;

enum class StandardStream : std::uint8_t { input = 0, output = 1, error = 2 };

// What a handle refers to: a character device (terminal, /dev/null), any other
// open stream (file, pipe, socket), or something whose status cannot be read.
enum class HandleKind : std::uint8_t { unknown, character, other };

struct ReadResult {
  std::uint32_t count = 0;
  std::int32_t error = 0;   // 0, or the platform's error code
  bool brokenPipe = false;  // the writer has gone: the caller treats it as end of input
};

// The stream operations, as a table so that a test double can stand in.
// Failures come back as the platform's error codes (errno values); 0 is success.
struct StreamOperations {
  // The standard stream's handle, or invalidHandle with *error set.
  Handle (*standardHandle)(StandardStream stream, std::int32_t* error);
  HandleKind (*kindOf)(Handle handle);
  // One read of at most `capacity` bytes.
  ReadResult (*read)(Handle handle, std::uint8_t* buffer, std::uint32_t capacity);
  // Delivers all `count` bytes or fails.
  std::int32_t (*write)(Handle handle, const std::uint8_t* bytes, std::uint32_t count);
  void (*close)(Handle handle);
};

// The code reported for an errno value: the value itself, except where its
// number stands for another error in the I/O messages (EIO is not "File
// access denied"): those become the Windows system error of the condition.
std::int32_t errorCodeOf(int error);

const StreamOperations& streams();
const StreamOperations& posixStreams();
// Puts `operations` in place (tests); returns the table it replaced.
const StreamOperations* replaceStreams(const StreamOperations* operations);

// Text conversion. The process's byte encoding is UTF-8, fixed at start-up.
inline constexpr std::uint32_t processCodePage = 65001;
// Encodes as many whole characters of `text` as fit into `out` and returns
// the number of bytes written; `consumed` receives the characters taken.
// An unpaired surrogate becomes '?'.
std::size_t encodeText(std::u16string_view text, std::size_t& consumed, std::uint8_t* out,
                       std::size_t capacity);

// The text of UTF-8 bytes such as a file name, as many characters as fit
// into `out`; a byte that starts no well-formed sequence becomes '?'.
std::size_t decodeText(std::string_view bytes, char16_t* out, std::size_t capacity);

// Loaded modules, as seen at start-up, so that looking one up is safe even
// inside a fault handler.
struct ModuleInfo {
  bool found = false;
  std::uintptr_t base = 0;  // where it is loaded: the lowest address of its segments
  std::string_view name;    // file name without its directory, in UTF-8
};
void snapshotModules();
ModuleInfo moduleContaining(std::uintptr_t address);
ModuleInfo executableModule();

// The record of a synchronous fault, coded as the failure model's fault
// table expects: code, faulting instruction, and up to two parameters
// (for an access violation: non-zero for a write, and the accessed address).
struct FaultRecord {
  std::uint32_t code = 0;
  std::uintptr_t address = 0;
  std::uintptr_t parameters[2] = {0, 0};
};
inline constexpr std::uint32_t faultIntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t faultArrayBounds = 0xC000008C;
inline constexpr std::uint32_t faultIntegerOverflow = 0xC0000095;
inline constexpr std::uint32_t faultFloatInvalid = 0xC0000090;
inline constexpr std::uint32_t faultFloatStackCheck = 0xC0000092;
inline constexpr std::uint32_t faultFloatInexact = 0xC000008F;
inline constexpr std::uint32_t faultFloatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t faultFloatOverflow = 0xC0000091;
inline constexpr std::uint32_t faultFloatUnderflow = 0xC0000093;
inline constexpr std::uint32_t faultFloatDenormal = 0xC000008D;
inline constexpr std::uint32_t faultAccessViolation = 0xC0000005;
inline constexpr std::uint32_t faultPrivilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t faultControlC = 0xC000013A;
inline constexpr std::uint32_t faultStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t faultIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t faultInPageError = 0xC0000006;
inline constexpr std::uint32_t faultBreakpoint = 0x80000003;

// Turns the synchronous fault signals into fault records for `handler`,
// which runs on an alternate stack and must not return. A fault signal sent
// by another process is no fault: it takes its default action. Returns
// false when a handler or the alternate stack could not be put in place.
using FaultHandler = void (*)(const FaultRecord& record);
bool installFaultHandlers(FaultHandler handler);
// Keeps a write to a pipe whose reader has gone from killing the process, so
// that the failed write is recorded; false when that could not be arranged.
bool ignoreBrokenPipeSignal();

// The x87 unit: empty stack, clear flags, and the given control word.
void resetFloatingPointUnit(std::uint16_t controlWord);
std::uint16_t floatingPointControlWord();

[[noreturn]] void exitProcess(int status);

}  // namespace max3::platform
