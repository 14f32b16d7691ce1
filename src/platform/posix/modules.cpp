// Which loaded module holds an address. The list is taken once at start-up,
// so that a lookup reads only memory of our own and is safe in a fault handler.
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform.h"

namespace max3::platform {
namespace {

constexpr std::size_t maxModules = 32;
// Room for 260 characters of a UTF-8 name.
constexpr std::size_t maxName = 4 * 260 + 1;

struct ModuleEntry {
  std::uintptr_t low;
  std::uintptr_t high;
  char name[maxName];
  std::size_t nameLength;
};

ModuleEntry modules[maxModules];
std::size_t moduleCount = 0;
// The entries a lookup may read: stored with release once they are written,
// loaded with acquire, so that a fault handler sees them whole.
std::atomic<std::size_t> publishedCount{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

void setName(ModuleEntry& entry, const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  std::size_t length = std::strlen(name);
  if (length > maxName - 1) length = maxName - 1;
  std::memcpy(entry.name, name, length);
  entry.nameLength = length;
}

int addModule(dl_phdr_info* info, std::size_t, void*) {
  if (moduleCount == maxModules) return 1;
  ModuleEntry& entry = modules[moduleCount];
  entry.low = UINTPTR_MAX;
  entry.high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (start < entry.low) entry.low = start;
    if (start + segment.p_memsz > entry.high) entry.high = start + segment.p_memsz;
  }
  if (entry.low >= entry.high) return 0;
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
    // The program itself: its file name comes from the kernel.
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    setName(entry, path);
  } else {
    setName(entry, info->dlpi_name);
  }
  ++moduleCount;
  return 0;
}

// Addresses are shown as offsets from the module's lowest loaded address:
// for a program that is not position-independent that is its link address,
// not the 0 that the loader reports as its displacement.
ModuleInfo infoOf(const ModuleEntry& entry) {
  return {true, entry.low, std::string_view(entry.name, entry.nameLength)};
}

}  // namespace

void snapshotModules() {
  publishedCount.store(0, std::memory_order_relaxed);
  moduleCount = 0;
  dl_iterate_phdr(addModule, nullptr);
  publishedCount.store(moduleCount, std::memory_order_release);
}

ModuleInfo moduleContaining(std::uintptr_t address) {
  const std::size_t count = publishedCount.load(std::memory_order_acquire);
  for (std::size_t i = 0; i < count; ++i) {
    if (address >= modules[i].low && address < modules[i].high) return infoOf(modules[i]);
  }
  return {};
}

// dl_iterate_phdr lists the program first.
ModuleInfo executableModule() {
  return publishedCount.load(std::memory_order_acquire) > 0 ? infoOf(modules[0]) : ModuleInfo{};
}

}  // namespace max3::platform
