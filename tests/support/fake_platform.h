// A stand-in for the platform's streams: scripted reads, recorded writes and
// injected failures.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform.h"

namespace max3::testing {

class FakePlatform {
 public:
  struct Read {
    std::string bytes;
    std::int32_t error = 0;
    bool brokenPipe = false;
  };

  // Prepares both channels over the fake, as at start-up; the system's
  // streams are put back when it goes.
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  void addInput(std::string bytes) { reads.push_back({std::move(bytes)}); }

  // Reads are served in order; once they run out every read gives 0 bytes.
  std::deque<Read> reads;
  int readCalls = 0;
  std::uint32_t lastReadCapacity = 0;

  bool inputAvailable = true;
  bool outputAvailable = true;
  bool errorAvailable = true;
  std::int32_t unavailableError = 9;  // EBADF
  platform::HandleKind outputKind = platform::HandleKind::other;

  // The result of each coming write to standard output; 0 once they run out.
  std::deque<std::int32_t> writeResults;
  std::vector<std::string> outputWrites;  // every write attempted, failed ones too
  std::string delivered;                  // the bytes of the writes that succeeded
  std::vector<std::string> errorWrites;
  int closeCalls = 0;
  // Copies each write to standard output onto the process's real standard
  // error too, where a death test can match what a dying child wrote.
  bool echoOutputToStandardError = false;
};

}  // namespace max3::testing
