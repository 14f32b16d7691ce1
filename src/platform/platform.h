// The small layer over the operating system. Everything the program asks of
// the system goes through here, and it speaks only in neutral facts: handles,
// the system's own error codes, fault kinds, bytes. Which system it is stays
// below this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace max3::platform {

using Handle = std::intptr_t;
inline constexpr Handle invalidHandle = -1;

enum class StandardStream : std::uint8_t { input = 0, output = 1, error = 2 };

// What a handle refers to: a character device (terminal, null device), any
// other open stream (file, pipe, socket), or something whose kind cannot be told.
enum class HandleKind : std::uint8_t { unknown, character, other };

struct ReadResult {
  std::uint32_t count = 0;
  std::int32_t error = 0;  // 0, or the system's error code
  // The writer of a pipe has gone. Some systems report this as a failed
  // read rather than a read of 0 bytes; the input channel takes it as the
  // end of input either way.
  bool brokenPipe = false;
};

// The stream operations as a table, so that a test double can stand in.
// Failures come back as the system's error codes; 0 is success.
struct StreamOperations {
  // The standard stream's handle, or invalidHandle with *error set.
  Handle (*standardHandle)(StandardStream stream, std::int32_t* error);
  HandleKind (*kindOf)(Handle handle);
  // One read of at most `capacity` bytes.
  ReadResult (*read)(Handle handle, std::uint8_t* buffer, std::uint32_t capacity);
  // Delivers all `count` bytes, or fails with the code of the failed write.
  std::int32_t (*write)(Handle handle, const std::uint8_t* bytes, std::uint32_t count);
  void (*close)(Handle handle);
};

// The system's own standard streams.
const StreamOperations& standardStreams();

// Text. What is written through the channels is in the process's byte
// encoding; the last-resort report may have one of its own (the console's).
enum class TextUse : std::uint8_t { channel, report };
// Encodes as many whole characters of `text` as fit into `out` and returns
// the bytes written; `consumed` receives the characters taken. A character
// the encoding cannot hold becomes its best substitute or default character.
std::size_t encodeText(std::u16string_view text, std::size_t& consumed, std::uint8_t* out,
                       std::size_t capacity, TextUse use = TextUse::channel);
// Rewrites a token's bytes, read in the process's byte encoding, as one byte
// per character: an ASCII character as itself, any other as a byte of 128 or
// above (which no number holds); returns the number of characters. A byte that begins a
// multi-byte character takes the bytes of that character with it.
std::uint32_t narrowToCharacters(std::uint8_t* bytes, std::uint32_t count);
// The text of a file name's bytes, as many characters as fit into `out`; a
// byte that starts no character becomes '?'.
std::size_t decodeText(std::string_view bytes, char16_t* out, std::size_t capacity);

// Loaded modules, as seen at start-up, so that looking one up reads only
// memory of our own and is safe even inside a fault handler.
struct ModuleInfo {
  bool found = false;
  std::uintptr_t base = 0;  // where it is loaded: the lowest address of its image
  std::string_view name;    // its file name without the directory, as decodeText takes it
};
void snapshotModules();
ModuleInfo moduleContaining(std::uintptr_t address);
ModuleInfo executableModule();

// What kind of fault the processor raised; `other` carries the system's own
// code in FaultRecord::code.
enum class FaultKind : std::uint8_t {
  integerDivideByZero,
  arrayBounds,
  integerOverflow,
  floatInvalid,
  floatStackCheck,
  floatInexact,
  floatDivideByZero,
  floatOverflow,
  floatUnderflow,
  floatDenormal,
  accessViolation,
  privilegedInstruction,
  illegalInstruction,
  inPageError,
  breakpoint,
  controlC,
  stackOverflow,
  other,
};

// A synchronous fault: its kind, the faulting instruction, and for an access
// violation whether it wrote and which address it touched.
struct FaultRecord {
  FaultKind kind = FaultKind::other;
  std::uint32_t code = 0;  // the system's own code, for FaultKind::other
  std::uintptr_t address = 0;
  bool write = false;
  std::uintptr_t accessed = 0;
};

// Turns faults into fault records for `handler`, which runs on a stack of
// its own and must not return. A fault signal sent by another process is no
// fault: it takes its default action. Returns false when a handler or its
// stack could not be put in place.
using FaultHandler = void (*)(const FaultRecord& record);
bool installFaultHandlers(FaultHandler handler);
// Keeps a write to a pipe whose reader has gone from ending the process, so
// that the failed write is recorded; false when that could not be arranged.
bool keepAliveOnBrokenPipe();

// Whether the platform's own handling takes a failure that nothing inside
// took, in place of the last-resort report: on Windows when a debugger is
// attached, as the unhandled-failure filter then answers "continue the
// search"; nowhere else.
bool platformTakesUnhandledFailures();
// Hands such a failure to the platform: raised as a structured exception
// that no handler of ours takes, so that the debugger sees it. Never returns.
[[noreturn]] void raiseToPlatform();

// The floating-point unit: empty register stack, clear flags, and the given
// x87 control word; elsewhere only rounding to nearest is set.
void resetFpu(std::uint16_t controlWord);
std::uint16_t fpuControlWord();

[[noreturn]] void exitProcess(int status);
// Ends the process at once, running no more of its code or of its
// libraries' (no detach routines): the end of a fault path, where the
// faulting thread may hold a lock that they would wait for.
[[noreturn]] void terminateProcess(int status);

}  // namespace max3::platform
