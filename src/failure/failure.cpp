/*
 * Turns run-time errors, pending I/O errors and platform faults into thrown failure objects. A
 * numbered kind goes to raiseRunError, which has the installed hook make an object and throws it
 * through raiseFailure; with no hook it ends the process through haltProcess. setupFailureModel
 * builds the two pre-made objects and installs the hooks, and takeDownFailureModel undoes both, so
 * the same error throws between those calls and halts outside them. Faults are first mapped from
 * the system's code to a kind, which then picks the class, message and exit number from one table.
 */
#include "failure/failure.h"

#include <new>

#include "channel/extended.h"
#include "channel/text_channel.h"
#include "failure/exit_path.h"
#include "failure/text_builder.h"

namespace max3 {
namespace {

// Each instantiation has the same signature, so a table row can hold a plain function pointer and
// a kind number can pick the class at run time. The object comes from the heap and goes back
// through releaseFailure.
template <class Failure>
Exception* make(std::u16string_view message) {
  return new Failure(message);
}

// The pre-made failures live here rather than on the heap, so that making
// them at start-up takes no memory either.
alignas(EOutOfMemory) unsigned char outOfMemoryStorage[sizeof(EOutOfMemory)];
// Only raw bytes until setupFailureModel constructs the object in place; its life ends by an
// explicit destructor call, because delete must not see this address.
alignas(EInvalidPointer) unsigned char invalidPointerStorage[sizeof(EInvalidPointer)];

struct IoMessageEntry {
  std::int32_t code;
  std::u16string_view message;
};

// There is no file name at hand for code 3, so its text names none.
constexpr IoMessageEntry ioMessageTable[] = {
    {2, u"File not found"},          {3, u"Invalid file name"},         {4, u"Too many open files"},
    {5, u"File access denied"},      {100, u"Read beyond end of file"}, {101, u"Disk full"},
    {106, u"Invalid numeric input"},
};

struct FaultEntry {
  std::uint32_t code;
  std::uint8_t kind;
};

// Several codes may share a kind: invalid operation, stack check and inexact all become
// kindInvalidOp. A code without a row is treated as an external exception by classifyFault.
constexpr FaultEntry faultTable[] = {
    {platform::faultIntegerDivideByZero, kindDivByZero},
    {platform::faultArrayBounds, kindRangeError},
    {platform::faultIntegerOverflow, kindIntOverflow},
    {platform::faultFloatInvalid, kindInvalidOp},
    {platform::faultFloatStackCheck, kindInvalidOp},
    {platform::faultFloatInexact, kindInvalidOp},
    {platform::faultFloatDivideByZero, kindZeroDivide},
    {platform::faultFloatOverflow, kindOverflow},
    {platform::faultFloatUnderflow, kindUnderflow},
    {platform::faultFloatDenormal, kindUnderflow},
    {platform::faultAccessViolation, kindAccessViolation},
    {platform::faultPrivilegedInstruction, kindPrivilege},
    {platform::faultControlC, kindControlC},
    {platform::faultStackOverflow, kindStackOverflow},
};

// A fault with no failure to carry it ends with this number.
constexpr std::uint8_t unknownFaultRunError = 255;

// The hook behind raiseRunError while the model is in place. The I/O case comes first because it
// also takes every kind above the table, which would otherwise index past its end.
Exception* makeRunErrorFailure(std::uint8_t kind) {
  if (kind == kindIoError || kind > lastTabledKind) {
    // Taken and cleared before the failure is made, so that the next checkIo does not raise the
    // same error again.
    const std::int32_t code = pendingIoError;
    pendingIoError = 0;
    IoMessageBuffer buffer;
    return new EInOutError(ioMessage(code, buffer), code);
  }
  // Making this failure on demand would need the memory that has just run out, so the same
  // pre-made object is handed out each time and its raiseAddress is overwritten by each raise.
  if (kind == kindOutOfMemory) return outOfMemoryFailure;
  if (kind == kindInvalidPointer) return invalidPointerFailure;
  const FailureKindEntry& entry = failureKindTable[kind];
  return entry.make(entry.message);
}

std::uint8_t findFaultKind(std::uint32_t code) {
  return classifyFault(code);
}

}  // namespace

// Indexed by kind, so the order of the rows must follow the kind constants. Row 0 has no maker and
// must not be called through. Numbers need not be unique: integer and floating-point division by
// zero both end with 200.
const FailureKindEntry failureKindTable[lastTabledKind + 1] = {
    {nullptr, u"", 0, nullptr},
    {"EOutOfMemory", u"Out of memory", 203, make<EOutOfMemory>},
    {"EInvalidPointer", u"Invalid pointer operation", 204, make<EInvalidPointer>},
    {"EDivByZero", u"Division by zero", 200, make<EDivByZero>},
    {"ERangeError", u"Range check error", 201, make<ERangeError>},
    {"EIntOverflow", u"Integer overflow", 215, make<EIntOverflow>},
    {"EInvalidOp", u"Invalid floating point operation", 207, make<EInvalidOp>},
    {"EZeroDivide", u"Floating point division by zero", 200, make<EZeroDivide>},
    {"EOverflow", u"Floating point overflow", 205, make<EOverflow>},
    {"EUnderflow", u"Floating point underflow", 206, make<EUnderflow>},
    {"EInvalidCast", u"Invalid class typecast", 219, make<EInvalidCast>},
    {"EAccessViolation", u"Access violation", 216, make<EAccessViolation>},
    {"EPrivilege", u"Privileged instruction", 218, make<EPrivilege>},
    {"EControlC", u"Control-C hit", 217, make<EControlC>},
    {"EStackOverflow", u"Stack overflow", 202, make<EStackOverflow>},
    {"EVariantError", u"Invalid variant type conversion", 220, make<EVariantError>},
    {"EVariantError", u"Invalid variant operation", 221, make<EVariantError>},
    {"EVariantError", u"Variant method calls not supported", 222, make<EVariantError>},
    {"EVariantError", u"Error creating variant or safe array", 223, make<EVariantError>},
    {"EVariantError", u"Invalid argument", 224, make<EVariantError>},
    {"EVariantError", u"Variant or safe array index out of bounds", 225, make<EVariantError>},
    {"EAssertionFailed", u"Assertion failed", 227, make<EAssertionFailed>},
    {"EExternalException", u"External exception %x", 0, make<EExternalException>},
    {"EIntfCastError", u"Interface not supported", 228, make<EIntfCastError>},
    {"ESafecallException", u"Exception in safecall method", 229, make<ESafecallException>},
    {"EMonitorLockException", u"Object lock not owned", 235, make<EMonitorLockException>},
    {"ENoMonitorSupportException", u"Monitor support function not initialized", 236,
     make<ENoMonitorSupportException>},
};

// Null except between setupFailureModel and takeDownFailureModel, which own the object; handlers
// must not delete it.
EOutOfMemory* outOfMemoryFailure = nullptr;
EInvalidPointer* invalidPointerFailure = nullptr;
// raiseRunError takes a null makeRunErrorFailure as the sign that the model is not in place.
FailureHooks failureHooks;

// The view points either into the static table or into the caller's buffer, so the buffer must
// outlive it. Code 5 gives the table's text, code 103 gives "I/O error 103".
std::u16string_view ioMessage(std::int32_t code, IoMessageBuffer& buffer) {
  for (const IoMessageEntry& entry : ioMessageTable) {
    if (entry.code == code) return entry.message;
  }
  constexpr std::u16string_view prefix = u"I/O error ";
  prefix.copy(buffer.text, prefix.size());
  return {buffer.text, prefix.size() + writeDecimal(code, buffer.text + prefix.size())};
}

// Kept out of line so that the return address lies in the caller, which makes the failure point at
// the checked operation. The pending code is left set here, since raiseRunError or its hook still
// has to read it.
__attribute__((noinline)) void checkIo() {
  if (pendingIoError == 0) return;
  raiseRunError(kindIoError, __builtin_return_address(0));
}

// The address is stored first because throwSelf does not come back. The throw goes through the
// object so that its own class is thrown, not the Exception base.
void raiseFailure(Exception* failure, const void* address) {
  failure->raiseAddress = address;
  failure->throwSelf();
  __builtin_unreachable();  // every override throws
}

// The top bit is dropped before the kind is used, so 0x83 and 3 both mean kind 3.
void raiseRunError(std::uint8_t kind, const void* address) {
  kind &= 0x7F;
  if (failureHooks.makeRunErrorFailure != nullptr) {
    raiseFailure(failureHooks.makeRunErrorFailure(kind), address);
  }
  // Without the model only a number can be reported. An I/O error gives the low byte of its code
  // (100 stays 100, 259 becomes 3), a tabled kind gives its row's number, and a kind above the
  // table stands for itself.
  std::uint8_t number = kind;
  if (kind == kindIoError) {
    number = static_cast<std::uint8_t>(pendingIoError & 0xFF);
  } else if (kind <= lastTabledKind) {
    number = failureKindTable[kind].runErrorNumber;
  }
  // Must be set before halting: the exit path writes the run-error line only when the address is
  // not null.
  runErrorAddress = address;
  haltProcess(number);
}

// The pre-made failures lie in static storage, so deleting them would hand the heap memory it
// never gave out; releasable guards against that. An object that is not an Exception is deleted
// outright, and null does nothing.
void releaseFailure(TObject* failure) {
  auto* exception = dynamic_cast<Exception*>(failure);
  if (exception != nullptr && !exception->releasable) return;
  delete failure;
}

std::uint8_t classifyFault(std::uint32_t code) {
  for (const FaultEntry& entry : faultTable) {
    if (entry.code == code) return entry.kind;
  }
  return kindExternalException;
}

// The external exception's row holds 0, which as an exit status would read as success, so 255 is
// used instead.
std::uint8_t faultRunErrorNumber(std::uint32_t code) {
  const std::uint8_t kind = classifyFault(code);
  return kind == kindExternalException ? unknownFaultRunError
                                       : failureKindTable[kind].runErrorNumber;
}

// The result may refer to buffer or to the static table, so buffer must live as long as the view
// is used.
std::u16string_view faultMessage(const platform::FaultRecord& record, FaultMessageBuffer& buffer) {
  TextBuilder out(buffer.text, std::size(buffer.text));
  const std::uint8_t kind = classifyFault(record.code);
  if (kind == kindExternalException) {
    return out.text(u"External exception ").hex(record.code, 1).view();
  }
  if (kind != kindAccessViolation) return failureKindTable[kind].message;
  // Addresses show as at least 8 digits; a 64-bit address needs more.
  out.text(u"Access violation at address ").hex(record.address, 8);
  const platform::ModuleInfo module = platform::moduleContaining(record.address);
  if (module.found) out.text(u" in module '").name(module.name, maxNameCharacters).text(u"'");
  out.text(u". ").text(record.parameters[0] != 0 ? u"Write" : u"Read");
  return out.text(u" of address ").hex(record.parameters[1], 8).view();
}

// The static_cast is unchecked: every kind that classifyFault can return must have a class below
// EExternal. A new fault row that maps to a class elsewhere in the tree would make the writes
// below land in the wrong object.
Exception* makeFaultFailure(const platform::FaultRecord& record) {
  FaultMessageBuffer buffer;
  const std::uint8_t kind = classifyFault(record.code);
  auto* failure =
      static_cast<EExternal*>(failureKindTable[kind].make(faultMessage(record, buffer)));
  failure->faultRecord = record;
  failure->raiseAddress = reinterpret_cast<const void*>(record.address);
  return failure;
}

// A set mask bit stops that fault from trapping. 0x000D sets bits 0, 2 and 3 on top of the default
// word, so after the reset these three raise flags only.
void resetFpu() {
  constexpr std::uint16_t faultMasks = 0x000D;  // invalid, zero divide, overflow
  platform::resetFloatingPointUnit(defaultControlWord | faultMasks);
}

// The objects are built and marked as not releasable before the hooks go in, because the hook
// returns these pointers as they are; installed earlier, it could hand raiseFailure a null.
void setupFailureModel() {
  outOfMemoryFailure =
      new (outOfMemoryStorage) EOutOfMemory(failureKindTable[kindOutOfMemory].message);
  outOfMemoryFailure->releasable = false;
  invalidPointerFailure =
      new (invalidPointerStorage) EInvalidPointer(failureKindTable[kindInvalidPointer].message);
  invalidPointerFailure->releasable = false;
  failureHooks.makeRunErrorFailure = makeRunErrorFailure;
  failureHooks.reportUnhandled = reportUnhandled;
  failureHooks.findFaultKind = findFaultKind;
  failureHooks.makeFaultFailure = makeFaultFailure;
}

// The hooks go first, so an error during the rest of the take-down ends in the run-error line and
// not in a throw of an object being destroyed. The null checks let this run when set-up never did,
// or a second time.
void takeDownFailureModel() {
  failureHooks = FailureHooks{};
  if (outOfMemoryFailure != nullptr) {
    outOfMemoryFailure->releasable = true;
    outOfMemoryFailure->~EOutOfMemory();
  }
  if (invalidPointerFailure != nullptr) {
    invalidPointerFailure->releasable = true;
    invalidPointerFailure->~EInvalidPointer();
  }
  outOfMemoryFailure = nullptr;
  invalidPointerFailure = nullptr;
}

// Each is raised at the extended operation that faulted.
namespace detail {
// Out of line for the same reason as checkIo: the return address must lie in the operation that
// called.
__attribute__((noinline)) void raiseOverflow() {
  raiseRunError(kindOverflow, __builtin_return_address(0));
}
__attribute__((noinline)) void raiseInvalidOperation() {
  raiseRunError(kindInvalidOp, __builtin_return_address(0));
}
__attribute__((noinline)) void raiseZeroDivide() {
  raiseRunError(kindZeroDivide, __builtin_return_address(0));
}
}  // namespace detail

}  // namespace max3
