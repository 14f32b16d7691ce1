// A test program that runs max3's start-up, handlers and exit path around a
// real fault, chosen by its argument. The shipped program has no such switch.
#include <signal.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstring>
#include <string_view>

#include <new>

#include "failure.h"
#include "runtime.h"
#include "text_channel.h"

namespace {

const char* mode = "";

// Through a volatile pointer, so that the compiler cannot see the recursion.
int (*volatile recurseThrough)(int) = nullptr;
int recurse(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return recurseThrough(depth + 1) + frame[0];
}

volatile int* volatile readAddress = reinterpret_cast<volatile int*>(0x10);
volatile int* volatile writeAddress = reinterpret_cast<volatile int*>(0x18);
void (*volatile nowhere)() = nullptr;

void throwsThroughNoexcept() noexcept {
  max3::raiseRunError(static_cast<std::uint8_t>(max3::FailureKind::overflow), nullptr);
}

void program() {
  max3::writeText(max3::outputChannel(), u"before the fault\r\n");
  const std::string_view chosen = mode;
  if (chosen == "divide") {
#if defined(__x86_64__) || defined(__i386__)
    // The processor's own division, which no sanitizer stands in front of.
    int dividend = 7;
    int high = 0;
    const int divisor = 0;
    __asm__ volatile("idivl %2" : "+a"(dividend), "+d"(high) : "r"(divisor));
#endif
  } else if (chosen == "read") {
    volatile int value = *readAddress;
    static_cast<void>(value);
  } else if (chosen == "write") {
    *writeAddress = 1;
  } else if (chosen == "jump") {
    nowhere();  // the instruction fetch itself faults
  } else if (chosen == "stack") {
    recurseThrough = recurse;
    recurse(0);
  } else if (chosen == "illegal") {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("ud2");
#elif defined(__aarch64__)
    __asm__ volatile("udf #0");
#else
    __builtin_trap();
#endif
  } else if (chosen == "killed") {
#if !defined(_WIN32)
    kill(getpid(), SIGSEGV);  // sent, not caused: no fault to report
#endif
  } else if (chosen == "memory") {
    throw std::bad_alloc();  // what a failed allocation raises
  } else if (chosen == "foreign") {
    throw 42;
  } else if (chosen == "terminate") {
    throwsThroughNoexcept();
  } else if (chosen == "errormode") {
#if defined(_WIN32)
    // The error mode after the start-up, as four hexadecimal digits.
    const unsigned errorMode = GetErrorMode();
    char16_t line[] = u"error mode 0000\r\n";
    for (int i = 0; i < 4; ++i)
      line[11 + i] = u"0123456789ABCDEF"[(errorMode >> (12 - 4 * i)) & 15];
    max3::writeText(max3::outputChannel(), line);
#endif
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) mode = argv[1];
#if defined(_WIN32)
  // An error mode the process inherited, which the start-up must keep.
  if (std::string_view(mode) == "errormode") SetErrorMode(SEM_NOOPENFILEERRORBOX);
#endif
  max3::runProgram(program);
}
