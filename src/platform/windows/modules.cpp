// Which module holds an address: the modules loaded at start-up, each with
// its base, size and file name, taken once by snapshotModules. A lookup
// reads only that snapshot, so that a fault handler makes no call that can
// take the loader's lock (as GetModuleFileNameW does) or wait on one.
#include <windows.h>
// The module functions of kernel32 itself (Windows 7 on), not psapi.dll's.
#define PSAPI_VERSION 2
#include <psapi.h>

#include <atomic>

#include "platform.h"

namespace max3::platform {
namespace {

// A file name, without its directory, as UTF-8, in room of our own.
struct ModuleName {
  char bytes[4 * MAX_PATH + 1] = {};
  std::size_t length = 0;
};

struct ModuleEntry {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  ModuleName name;
};

// The program, the C run-time and the system's own DLLs: a handful.
constexpr std::size_t maxModules = 64;
ModuleEntry modules[maxModules];
std::size_t moduleCount = 0;
std::uintptr_t executableBase = 0;
ModuleName executableName;
// The entries a lookup may read: stored with release once they and the
// program's own are written, loaded with acquire, so that a fault handler
// sees them whole.
std::atomic<std::size_t> publishedCount{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

bool nameOf(HMODULE module, ModuleName& name) {
  wchar_t path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH + 1);
  if (length == 0) return false;
  DWORD start = length;
  while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/')
    --start;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, path + start, static_cast<int>(length - start),
                                        name.bytes, sizeof name.bytes, nullptr, nullptr);
  name.length = bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
  return true;
}

}  // namespace

void snapshotModules() {
  const HANDLE process = GetCurrentProcess();
  HMODULE handles[maxModules];
  DWORD needed = 0;
  publishedCount.store(0, std::memory_order_relaxed);
  moduleCount = 0;
  if (EnumProcessModules(process, handles, sizeof handles, &needed) != 0) {
    const std::size_t count = needed / sizeof(HMODULE);
    for (std::size_t i = 0; i < count && i < maxModules; ++i) {
      MODULEINFO info;
      if (GetModuleInformation(process, handles[i], &info, sizeof info) == 0) continue;
      ModuleEntry& entry = modules[moduleCount];
      entry.low = reinterpret_cast<std::uintptr_t>(info.lpBaseOfDll);
      entry.high = entry.low + info.SizeOfImage;
      if (nameOf(handles[i], entry.name)) ++moduleCount;
    }
  }
  executableBase = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
  nameOf(nullptr, executableName);
  publishedCount.store(moduleCount, std::memory_order_release);
}

ModuleInfo moduleContaining(std::uintptr_t address) {
  const std::size_t count = publishedCount.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < count; ++i) {
    const ModuleEntry& entry = modules[i];
    if (address >= entry.low && address < entry.high)
      return {true, entry.low, std::string_view(entry.name.bytes, entry.name.length)};
  }
  return {};
}

ModuleInfo executableModule() {
  // The acquire orders the reads below after the snapshot's writes.
  static_cast<void>(publishedCount.load(std::memory_order_acquire));
  return {true, executableBase, std::string_view(executableName.bytes, executableName.length)};
}

}  // namespace max3::platform
