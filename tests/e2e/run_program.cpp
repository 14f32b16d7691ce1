/*
 * Starts a program in a child process and gathers what it wrote, how it ended and its processor
 * time. For a plain run, the streams are set up between fork and exec; the parent then drains the
 * output, while a thread feeds a piped input, and reaps the child before reading the temporary
 * files. A Terminal instead keeps one child on a pseudo-terminal across several calls, with unread
 * bytes held over in a buffer. Its finish call reaps the child, and the destructor kills one not
 * yet reaped.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace max3::testing {
namespace {

// Bounds one silent wait in readUntil and, separately, the wait for the exit in finish, so a test
// may take longer than this in all.
constexpr int timeoutMs = 20000;

std::string temporaryFile(const std::string& contents) {
  char path[] = "/tmp/max3-test-XXXXXX";
  // mkstemp writes the final name into path; the caller has to unlink the file, as runOnce does at
  // its end.
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  if (!contents.empty() &&
      write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
    throw std::runtime_error("write failed");
  }
  close(fd);
  return path;
}

std::string readFile(const std::string& path) {
  std::string contents;
  const int fd = open(path.c_str(), O_RDONLY);
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    contents.append(buffer, got);
  close(fd);
  return contents;
}

void writeAll(int fd, const std::string& bytes, bool slowly) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t piece = slowly ? 1 : bytes.size() - at;
    const ssize_t put = write(fd, bytes.data() + at, piece);
    // runOnce ignores SIGPIPE, so a pipe whose reader is gone gives an error here instead of
    // killing the test process.
    if (put < 0) {
      if (errno == EINTR) continue;
      break;  // the program stopped reading
    }
    at += static_cast<std::size_t>(put);
    if (slowly) usleep(200);
  }
}

// The program's command line; a program for another processor or system
// starts under its emulator (qemu-user with its library root, or Wine).
std::vector<char*> argumentVector(const std::string& program) {
  std::vector<char*> argv;
#if defined(MAX3_EMULATOR)
  argv.push_back(const_cast<char*>(MAX3_EMULATOR));
#if defined(MAX3_EMULATOR_ARGUMENT)
  argv.push_back(const_cast<char*>(MAX3_EMULATOR_ARGUMENT));
#endif
#if defined(MAX3_EMULATOR_ROOT)
  argv.push_back(const_cast<char*>("-L"));
  argv.push_back(const_cast<char*>(MAX3_EMULATOR_ROOT));
#endif
#endif
  // The pointers borrow the caller's strings, which must outlive the vector. The terminating null
  // is left to the caller, which may have arguments to add.
  argv.push_back(const_cast<char*>(program.c_str()));
  return argv;
}

std::vector<char*> argumentVector(const Run& request) {
  std::vector<char*> argv = argumentVector(request.program);
  for (const std::string& argument : request.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

Outcome statusOf(int status, Outcome outcome) {
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

Outcome runOnce(const Run& request) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string inputPath = temporaryFile(request.input);
  const std::string outputPath = temporaryFile("");
  const std::string errorPath = temporaryFile("");
  int inputPipe[2] = {-1, -1};
  int outputPipe[2] = {-1, -1};
  if (request.inputFrom == InputFrom::pipe && pipe(inputPipe) != 0)
    throw std::runtime_error("pipe");
  if ((request.outputTo == OutputTo::pipe || request.outputTo == OutputTo::pipeWithoutReader) &&
      pipe(outputPipe) != 0) {
    throw std::runtime_error("pipe");
  }
  // With the read end closed before the fork, no process holds a reader when the program first
  // writes.
  if (request.outputTo == OutputTo::pipeWithoutReader) {
    close(outputPipe[0]);
    outputPipe[0] = -1;
  }
  std::vector<char*> argv = argumentVector(request);

  const pid_t child = fork();
  if (child == 0) {
    // Every stream is opened before any is put in place, so that a closed
    // standard stream is not taken over by a later open.
    int inputFd = -1;
    int outputFd = -1;
    switch (request.inputFrom) {
      case InputFrom::file:
        inputFd = open(inputPath.c_str(), O_RDONLY);
        break;
      case InputFrom::pipe:
        inputFd = inputPipe[0];
        // The flag belongs to the open pipe end, so it survives dup2 and exec; the write end is
        // separate, and the feeder still blocks on it.
        if (request.nonBlockingInput) fcntl(inputFd, F_SETFL, fcntl(inputFd, F_GETFL) | O_NONBLOCK);
        break;
      case InputFrom::closed:
        break;
      case InputFrom::directory:
        inputFd = open("/", O_RDONLY | O_DIRECTORY);
        break;
    }
    switch (request.outputTo) {
      case OutputTo::file:
        outputFd = open(outputPath.c_str(), O_WRONLY);
        break;
      case OutputTo::pipe:
      case OutputTo::pipeWithoutReader:
        outputFd = outputPipe[1];
        break;
      case OutputTo::closed:
        break;
      case OutputTo::fullDevice:
        outputFd = open("/dev/full", O_WRONLY);
        break;
    }
    dup2(open(errorPath.c_str(), O_WRONLY), 2);
    // A descriptor still at -1, by choice or after a failed open, leaves the stream closed.
    inputFd >= 0 ? dup2(inputFd, 0) : close(0);
    outputFd >= 0 ? dup2(outputFd, 1) : close(1);
    // Drops the inherited pipe ends too. If the program kept a copy of its own input's write end,
    // it would never see the end of input.
    for (int fd = 3; fd < 64; ++fd)
      close(fd);
    // An ignored signal stays ignored across exec, so the default is put back for the program.
    std::signal(SIGPIPE, SIG_DFL);
    if (request.addressSpaceLimit != 0) {
      const rlimit limit{request.addressSpaceLimit, request.addressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from the
    // test process.
    _exit(127);
  }

  // Feeding needs its own thread: with both pipes full, a single thread writing input would wait
  // on a program that waits for its output to be read.
  std::thread feeder;
  if (request.inputFrom == InputFrom::pipe) {
    // Were this copy left open, the feeder could block for good on a full pipe after the program
    // had ended.
    close(inputPipe[0]);
    feeder = std::thread([&request, fd = inputPipe[1]] {
      if (request.inputDelayMs != 0) usleep(request.inputDelayMs * 1000);
      writeAll(fd, request.input, request.slowInput);
      for (std::size_t i = 0; i < request.repeatCount; ++i)
        writeAll(fd, request.repeated, false);
      writeAll(fd, request.tail, request.slowInput);
      close(fd);
    });
  }
  Outcome outcome;
  // The read loop below sees the end only when no write end is left open, this one included.
  if (outputPipe[1] >= 0) close(outputPipe[1]);
  if (request.outputTo == OutputTo::pipe) {
    char buffer[65536];
    ssize_t got;
    while ((got = read(outputPipe[0], buffer, sizeof buffer)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      outcome.output.append(buffer, got);
    }
    close(outputPipe[0]);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  outcome.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // The feeder uses request by reference, so it must end before this function returns.
  if (feeder.joinable()) feeder.join();
  if (request.outputTo == OutputTo::file) outcome.output = readFile(outputPath);
  outcome.error = readFile(errorPath);
  unlink(inputPath.c_str());
  unlink(outputPath.c_str());
  unlink(errorPath.c_str());
  return statusOf(status, outcome);
}

// Now and then Wine cannot start a program that it starts every other
// time; its launcher then says so where the program's output goes and ends
// with status 1, before the program has run. That is no outcome of ours.
bool wineCouldNotStart(const Outcome& outcome) {
  static constexpr std::string_view unstarted =
      "Application could not be started, or no application associated with the specified "
      "file.\n";
  return MAX3_WINDOWS_PROGRAM && outcome.exitStatus == 1 && outcome.output.starts_with(unstarted);
}

}  // namespace

Outcome run(const Run& request) {
  Outcome outcome = runOnce(request);
  // At most three runs in all; the third outcome is returned whatever it is.
  for (int attempt = 1; attempt < 3 && wineCouldNotStart(outcome); ++attempt)
    outcome = runOnce(request);
  return outcome;
}

std::string shownText(const std::string& bytes) {
  std::string shown;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] != '\x1B') {
      shown += bytes[at];
      continue;
    }
    if (at + 1 < bytes.size() && bytes[at + 1] == '[') {
      std::size_t end = at + 2;
      // A byte from '@' to '~' ends the sequence. For ESC [ 5 C at 0, end stops at 3, count is
      // "5", five blanks are added and the scan resumes at 4. A sequence cut off by the end of the
      // text is dropped.
      while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~'))
        ++end;
      if (end < bytes.size() && bytes[end] == 'C') {
        const std::string count = bytes.substr(at + 2, end - at - 2);
        shown.append(count.empty() ? 1 : std::stoul(count), ' ');
      }
      at = end;
    } else {
      ++at;  // a two-byte sequence
    }
  }
  return shown;
}

Terminal::Terminal(const std::string& program) {
  termios settings{};
  cfmakeraw(&settings);
  settings.c_lflag |= ICANON;  // lines arrive whole, as typed at a terminal
#if !MAX3_WINDOWS_PROGRAM
  settings.c_iflag |= ICRNL;
#endif  // Wine's console takes the terminal's bytes as keys: Enter is CR
  settings.c_cc[VMIN] = 1;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, &settings, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  child_ = fork();
  if (child_ == 0) {
    // Only a session leader without a terminal can take one as its controlling terminal, so setsid
    // comes before the ioctl.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd)
      dup2(slave, fd);
    for (int fd = 3; fd < 64; ++fd)
      close(fd);
    std::vector<char*> argv = argumentVector(program);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's copy closed, reading the master fails once the program's side is gone, which
  // ends readUntil without the timeout.
  close(slave);
}

Terminal::~Terminal() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

std::string Terminal::readUntil(const std::string& expected) {
  for (;;) {
    const std::size_t found = pending_.find(expected);
    if (found != std::string::npos) {
      // What follows the match stays for the next call: from "ab\r\ncd", waiting for "\r\n"
      // returns "ab\r\n" and keeps "cd".
      const std::string shown = pending_.substr(0, found + expected.size());
      pending_.erase(0, found + expected.size());
      return shown;
    }
    pollfd entry{master_, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    pending_.append(buffer, got);
  }
  // On a timeout or the end, the caller gets all that was pending, without the expected text in
  // it.
  std::string shown;
  shown.swap(pending_);
  return shown;
}

void Terminal::type(const std::string& keys) {
  writeAll(master_, keys, false);
}

int Terminal::finish(std::string& rest) {
  // The text starts with a NUL byte so as not to match real output; the call thus collects until
  // the end or a silent timeout.
  rest = readUntil(std::string(1, '\0') + "never");
  // A program that has not ended by now is stopped: the test fails, not hangs.
  int status = 0;
  for (int waited = 0; waitpid(child_, &status, WNOHANG) == 0; waited += 10) {
    if (waited >= timeoutMs) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
      break;
    }
    usleep(10000);
  }
  // The child is reaped, so the destructor must not signal a process number that may be in use
  // again.
  child_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace max3::testing
