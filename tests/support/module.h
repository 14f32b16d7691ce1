// The test program's own module, as the system names and loads it.
#pragma once

#include <cstdint>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace max3::testing {

#if defined(_WIN32)
inline const std::string unitTestModule = "unit_tests.exe";
#else
inline const std::string unitTestModule = "unit_tests";
#endif

// Where the module that holds `address` is loaded, by the system's own word.
inline std::uintptr_t loadAddressOf(const void* address) {
#if defined(_WIN32)
  MEMORY_BASIC_INFORMATION memory;
  if (VirtualQuery(address, &memory, sizeof memory) == 0) return 0;
  return reinterpret_cast<std::uintptr_t>(memory.AllocationBase);
#else
  Dl_info info;
  if (dladdr(address, &info) == 0) return 0;
  return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
#endif
}

}  // namespace max3::testing
