// Which module holds an address, by asking the system about the memory there.
#include <windows.h>

#include "platform/platform.h"

namespace max3::platform {
namespace {

// A file name, without its directory, as UTF-8, in room of our own: a lookup
// takes nothing from the heap and is safe in a fault handler.
struct ModuleName {
  char bytes[4 * MAX_PATH + 1];
  std::size_t length = 0;
};

ModuleName executableName;
ModuleName lookedUp;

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
  nameOf(nullptr, executableName);
}

ModuleInfo moduleContaining(std::uintptr_t address) {
  MEMORY_BASIC_INFORMATION memory;
  if (VirtualQuery(reinterpret_cast<const void*>(address), &memory, sizeof memory) == 0) return {};
  if (memory.State != MEM_COMMIT || memory.AllocationBase == nullptr) return {};
  if (!nameOf(static_cast<HMODULE>(memory.AllocationBase), lookedUp)) return {};
  return {true, reinterpret_cast<std::uintptr_t>(memory.AllocationBase),
          std::string_view(lookedUp.bytes, lookedUp.length)};
}

ModuleInfo executableModule() {
  return {true, reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)),
          std::string_view(executableName.bytes, executableName.length)};
}

}  // namespace max3::platform
