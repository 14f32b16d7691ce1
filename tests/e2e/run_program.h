// Runs a built program as a user would: standard input from a file, a pipe
// or nothing, standard output to a file, a pipe, a full device or nothing,
// or everything on a pseudo-terminal.
#pragma once

#include <string>
#include <vector>

namespace max3::testing {

enum class InputFrom { file, pipe, closed, directory };
enum class OutputTo { file, pipe, closed, fullDevice, pipeWithoutReader };

struct Run {
  std::string program = MAX3_PROGRAM;
  std::vector<std::string> arguments;
  std::string input;
  InputFrom inputFrom = InputFrom::file;
  OutputTo outputTo = OutputTo::file;
  bool slowInput = false;         // a pipe fed one byte at a time
  bool nonBlockingInput = false;  // the pipe's read end left non-blocking
  unsigned inputDelayMs = 0;      // the pipe fed only after this wait
  // A pipe fed `input`, then `repeated` `repeatCount` times, then `tail`,
  // without the whole ever being held in memory.
  std::string repeated;
  std::size_t repeatCount = 0;
  std::string tail;
  std::size_t addressSpaceLimit = 0;  // bytes the program may map at most; 0: no limit
};

struct Outcome {
  std::string output;
  std::string error;
  int exitStatus = -1;  // -1 when a signal ended the process
  int signal = 0;
  double cpuSeconds = 0;  // the program's user and system time
};

Outcome run(const Run& run);

// The text a terminal shows for `bytes`: control sequences removed, a
// cursor step forward (ESC [ n C) as n blanks, CR and LF as they are.
std::string shownText(const std::string& bytes);

// A program on a pseudo-terminal with standard error on the same terminal,
// echo off and no output processing, so that its bytes come out as written.
class Terminal {
 public:
  explicit Terminal(const std::string& program = MAX3_PROGRAM);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Everything shown until `expected` has appeared (or a timeout, or the end).
  std::string readUntil(const std::string& expected);
  void type(const std::string& keys);
  // Waits for the end; returns the exit status, and the rest of the screen in `rest`.
  int finish(std::string& rest);

 private:
  int master_ = -1;
  int child_ = -1;
  std::string pending_;
};

}  // namespace max3::testing
