// The failure kinds: the class tree, the run-time error kinds with their
// messages, the I/O messages, and the fault table.
#include <iterator>

#include "failure.h"
#include "text_builder.h"

namespace max3 {
namespace {

// Turns failures and platform faults into the class name, message text and run-error number
// reported for them, by lookups in constant tables. A fault record leads through faultTable to a
// kind, the kind picks a row of failureKindTable, and the class found there leads to its name and
// ancestors in classTable. classTable and failureKindTable are indexed by enumerator value, so
// their rows must keep the order of the enums; the I/O and fault tables are searched, so their
// rows may stand in any order. Texts go into fixed buffers, because the fault handler's report is
// built through here too.
struct ClassEntry {
  const char* name;
  FailureClass base;  // TObject's own base is itself
};

using C = FailureClass;

constexpr ClassEntry classTable[] = {
    {"TObject", C::TObject},
    {"Exception", C::TObject},
    {"EHeapException", C::Exception},
    {"EOutOfMemory", C::EHeapException},
    {"EInvalidPointer", C::EHeapException},
    {"EInOutError", C::Exception},
    {"EExternal", C::Exception},
    {"EExternalException", C::EExternal},
    {"EIntError", C::EExternal},
    {"EDivByZero", C::EIntError},
    {"ERangeError", C::EIntError},
    {"EIntOverflow", C::EIntError},
    {"EMathError", C::EExternal},
    {"EInvalidOp", C::EMathError},
    {"EZeroDivide", C::EMathError},
    {"EOverflow", C::EMathError},
    {"EUnderflow", C::EMathError},
    {"EAccessViolation", C::EExternal},
    {"EPrivilege", C::EExternal},
    {"EStackOverflow", C::EExternal},
    {"EControlC", C::EExternal},
    {"EInvalidCast", C::Exception},
    {"EVariantError", C::Exception},
    {"EAssertionFailed", C::Exception},
    {"EIntfCastError", C::Exception},
    {"ESafecallException", C::Exception},
    {"EMonitor", C::Exception},
    {"EMonitorLockException", C::EMonitor},
    {"ENoMonitorSupportException", C::EMonitor},
};
// Catches a class added to the enum or the table alone, but not two rows in the wrong order: a new
// class goes in at the same position in both.
static_assert(std::size(classTable) == static_cast<std::size_t>(C::ENoMonitorSupportException) + 1);

const ClassEntry& entryOf(FailureClass type) {
  return classTable[static_cast<std::size_t>(type)];
}

// Found by searching for the code, so gaps between codes cost nothing; a code without a row gets a
// numbered text from ioMessage.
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

using K = FailureKind;

// Searched by fault for the kind or the code, and by code for the kind. The first match wins, so a
// fault or code entered twice would hide its later row.
struct FaultEntry {
  platform::FaultKind fault;
  FailureKind kind;
  std::uint32_t code;  // the system's own code for it
};

// The platform's neutral fault kinds, the failure kind of each, and the
// fault code each stands for.
constexpr FaultEntry faultTable[] = {
    {platform::FaultKind::integerDivideByZero, K::divByZero, 0xC0000094},
    {platform::FaultKind::arrayBounds, K::rangeError, 0xC000008C},
    {platform::FaultKind::integerOverflow, K::intOverflow, 0xC0000095},
    {platform::FaultKind::floatInvalid, K::invalidOp, 0xC0000090},
    {platform::FaultKind::floatStackCheck, K::invalidOp, 0xC0000092},
    {platform::FaultKind::floatInexact, K::invalidOp, 0xC000008F},
    {platform::FaultKind::floatDivideByZero, K::zeroDivide, 0xC000008E},
    {platform::FaultKind::floatOverflow, K::overflow, 0xC0000091},
    {platform::FaultKind::floatUnderflow, K::underflow, 0xC0000093},
    {platform::FaultKind::floatDenormal, K::underflow, 0xC000008D},
    {platform::FaultKind::accessViolation, K::accessViolation, 0xC0000005},
    {platform::FaultKind::privilegedInstruction, K::privilege, 0xC0000096},
    {platform::FaultKind::controlC, K::controlC, 0xC000013A},
    {platform::FaultKind::stackOverflow, K::stackOverflow, 0xC00000FD},
    // No kind of their own: external exceptions, shown with these codes.
    {platform::FaultKind::illegalInstruction, K::externalException, 0xC000001D},
    {platform::FaultKind::inPageError, K::externalException, 0xC0000006},
    {platform::FaultKind::breakpoint, K::externalException, 0x80000003},
};

// A fault with no failure to carry it ends with this number.
constexpr std::uint8_t unknownFaultRunError = 255;

// The access-violation text; addresses show as at least 8 digits.
std::u16string_view accessViolationText(const platform::FaultRecord& record, TextBuilder& out) {
  out.text(u"Access violation at address ").hex(record.address, 8);
  const platform::ModuleInfo module = platform::moduleContaining(record.address);
  // The clause is left out when the address lies in no module, as after a jump through a bad
  // pointer; the sentence still reads on to the period.
  if (module.found) out.text(u" in module '").name(module.name, maxNameCharacters).text(u"'");
  out.text(u". ").text(record.write ? u"Write" : u"Read");
  return out.text(u" of address ").hex(record.accessed, 8).view();
}

}  // namespace

// By kind, in the order of FailureKind.
const FailureKindEntry failureKindTable[failureKindCount] = {
    {C::EInOutError, u"", 0},  // kind 0: the message comes from the I/O code
    {C::EOutOfMemory, u"Out of memory", 203},
    {C::EInvalidPointer, u"Invalid pointer operation", 204},
    {C::EDivByZero, u"Division by zero", 200},
    {C::ERangeError, u"Range check error", 201},
    {C::EIntOverflow, u"Integer overflow", 215},
    {C::EInvalidOp, u"Invalid floating point operation", 207},
    {C::EZeroDivide, u"Floating point division by zero", 200},
    {C::EOverflow, u"Floating point overflow", 205},
    {C::EUnderflow, u"Floating point underflow", 206},
    {C::EInvalidCast, u"Invalid class typecast", 219},
    {C::EAccessViolation, u"Access violation", 216},
    {C::EPrivilege, u"Privileged instruction", 218},
    {C::EControlC, u"Control-C hit", 217},
    {C::EStackOverflow, u"Stack overflow", 202},
    {C::EVariantError, u"Invalid variant type conversion", 220},
    {C::EVariantError, u"Invalid variant operation", 221},
    {C::EVariantError, u"Variant method calls not supported", 222},
    {C::EVariantError, u"Error creating variant or safe array", 223},
    {C::EVariantError, u"Invalid argument", 224},
    {C::EVariantError, u"Variant or safe array index out of bounds", 225},
    {C::EAssertionFailed, u"Assertion failed", 227},
    {C::EExternalException, u"External exception %x", 0},
    {C::EIntfCastError, u"Interface not supported", 228},
    {C::ESafecallException, u"Exception in safecall method", 229},
    {C::EMonitorLockException, u"Object lock not owned", 235},
    {C::ENoMonitorSupportException, u"Monitor support function not initialized", 236},
};

const char* classNameOf(FailureClass type) {
  return entryOf(type).name;
}

// Climbs from the type towards the root, counting a type as its own base: EDivByZero goes to
// EIntError and then EExternal, so isA(EDivByZero, EExternal) is true after two steps.
bool isA(FailureClass type, FailureClass base) {
  for (;;) {
    if (type == base) return true;
    // TObject's row names itself as base, so without this stop an unmatched search would loop
    // forever. It comes after the comparison so that TObject still matches itself.
    if (type == C::TObject) return false;
    type = entryOf(type).base;
  }
}

// The view returned points either into constant text or into the caller's buffer, so the buffer
// must outlive it.
std::u16string_view ioMessage(std::int32_t code, IoMessageBuffer& buffer) {
  for (const IoMessageEntry& entry : ioMessageTable) {
    if (entry.code == code) return entry.message;
  }
  constexpr std::u16string_view prefix = u"I/O error ";
  prefix.copy(buffer.text, prefix.size());
  // No terminator is written; the length alone ends the text. Code 32 gives "I/O error 32": 10
  // characters of prefix and 2 digits, 12 in all.
  return {buffer.text, prefix.size() + writeDecimal(code, buffer.text + prefix.size())};
}

MessageText messageOf(const Failure& failure) {
  MessageText message;
  TextBuilder out(message.text, std::size(message.text));
  // Objects from outside the failure tree arrive as plain TObject and have no text to show.
  if (failure.type == C::TObject) return message;
  // Decided by type before kind is looked at: raiseRunError sets only the type and the error code
  // of an I/O failure.
  if (failure.type == C::EInOutError) {
    IoMessageBuffer buffer;
    // The text is copied into the message here, so the buffer may end with this block.
    out.text(ioMessage(failure.errorCode, buffer));
  } else if (failure.fromFault && failure.kind == K::accessViolation) {
    // The detailed text needs a fault record, which makeFaultFailure fills in; the same kind
    // raised through raiseRunError gets the table's plain message.
    accessViolationText(failure.faultRecord, out);
  } else if (failure.fromFault && failure.kind == K::externalException) {
    // A minimum of 1 digit adds no leading zeros; an illegal instruction shows as C000001D.
    out.text(u"External exception ").hex(faultCodeOf(failure.faultRecord), 1);
  } else {
    out.text(failureKindTable[static_cast<std::size_t>(failure.kind)].message);
  }
  // The builder drops what does not fit, so this counts the characters actually stored.
  message.length = out.view().size();
  return message;
}

FailureKind failureKindOfFault(platform::FaultKind fault) {
  for (const FaultEntry& entry : faultTable) {
    if (entry.fault == fault) return entry.kind;
  }
  return K::externalException;  // any other fault
}

std::uint32_t faultCodeOf(const platform::FaultRecord& record) {
  for (const FaultEntry& entry : faultTable) {
    if (entry.fault == record.kind) return entry.code;
  }
  // An unlisted fault is shown with the code the platform recorded for it.
  return record.code;
}

// Goes from the system's code to the number of a FailureKind, which is an index into
// failureKindTable and not a run-error number: 0xC0000094 gives the value of divByZero, whose run
// error is 200.
std::uint8_t classifyFault(std::uint32_t code) {
  for (const FaultEntry& entry : faultTable) {
    if (entry.code == code) return static_cast<std::uint8_t>(entry.kind);
  }
  return static_cast<std::uint8_t>(K::externalException);
}

std::uint8_t faultRunErrorNumber(const platform::FaultRecord& record) {
  const FailureKind kind = failureKindOfFault(record.kind);
  // External exceptions have 0 in the table, which would name no error, so they end with 255
  // instead. An access violation gives 216, a breakpoint 255.
  return kind == K::externalException
             ? unknownFaultRunError
             : failureKindTable[static_cast<std::size_t>(kind)].runErrorNumber;
}

// Type and kind come from the same row, so the name and the message agree. The flag and the record
// belong together, since messageOf reads the record only when fromFault is set.
Failure makeFaultFailure(const platform::FaultRecord& record) {
  const FailureKind kind = failureKindOfFault(record.kind);
  Failure failure;
  failure.type = failureKindTable[static_cast<std::size_t>(kind)].type;
  failure.kind = kind;
  failure.fromFault = true;
  failure.faultRecord = record;
  // The address of the faulting code, not the memory address it tried to reach, which stays in the
  // record.
  failure.raiseAddress = reinterpret_cast<const void*>(record.address);
  return failure;
}

// Stands in for std::bad_alloc in the last-resort handler. Both values are needed: the report
// takes its name from the type and its message from the kind.
Failure outOfMemoryFailure() {
  return {C::EOutOfMemory, K::outOfMemory};
}

}  // namespace max3
