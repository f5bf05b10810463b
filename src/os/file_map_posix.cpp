// Guarded mappings of files (file_map.h): a fixed table of the mappings
// that live, which the SIGBUS handler reads without a lock, and the handler.

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "os/file_map.h"

namespace orv {

namespace {

// As many mappings as a process has files in flight, and more; past that a
// file is read instead.
constexpr int kSlots = 256;

struct TSlot {
  std::atomic<uintptr_t> Start{0};  // 0: free
  std::atomic<size_t> Length{0};
  std::atomic<bool> Torn{false};
};

TSlot gSlots[kSlots];
std::mutex gSlotsMutex;  // taken to claim and to free a slot, never by the handler
struct sigaction gPrevious;
uintptr_t gPageSize = 4096;

// Hands the signal to what handled SIGBUS before: its handler, or its
// action (a fault that is retried meets it again; the system does not let
// a fault be ignored).
void PassOn(int signal, siginfo_t* info, void* context) {
  if ((gPrevious.sa_flags & SA_SIGINFO) != 0) return gPrevious.sa_sigaction(signal, info, context);
  if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) return gPrevious.sa_handler(signal);
  ::sigaction(SIGBUS, &gPrevious, nullptr);
  if (gPrevious.sa_handler == SIG_DFL) ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (TSlot& slot : gSlots) {
    const uintptr_t start = slot.Start.load(std::memory_order_acquire);
    const size_t length = slot.Length.load(std::memory_order_relaxed);
    if (start == 0 || at < start || at - start >= length) continue;
    // Zero pages from the faulting page to the end of the mapping.
    const uintptr_t from = at & ~(gPageSize - 1);
    const uintptr_t end = (start + length + gPageSize - 1) & ~(gPageSize - 1);
    ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    slot.Torn.store(true, std::memory_order_relaxed);
    errno = savedErrno;
    return;
  }
  errno = savedErrno;
  PassOn(signal, info, context);
}

void InstallHandler() {
  gPageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &gPrevious);
}

}  // namespace

std::optional<TMappedFile> MapFileGuarded(int fd, size_t size) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  if (size == 0) return std::nullopt;

  const std::lock_guard<std::mutex> lock(gSlotsMutex);
  int free = -1;
  for (int i = 0; i < kSlots && free < 0; ++i) {
    if (gSlots[i].Start.load(std::memory_order_relaxed) == 0) free = i;
  }
  if (free < 0) return std::nullopt;
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) return std::nullopt;
  TSlot& slot = gSlots[free];
  slot.Torn.store(false, std::memory_order_relaxed);
  slot.Length.store(size, std::memory_order_relaxed);
  slot.Start.store(reinterpret_cast<uintptr_t>(p), std::memory_order_release);
  return TMappedFile{TByteSpan(static_cast<const uint8_t*>(p), size), free};
}

void UnmapFileGuarded(int slot) {
  const std::lock_guard<std::mutex> lock(gSlotsMutex);
  TSlot& mapping = gSlots[slot];
  const uintptr_t start = mapping.Start.load(std::memory_order_relaxed);
  mapping.Start.store(0, std::memory_order_release);
  ::munmap(reinterpret_cast<void*>(start), mapping.Length.load(std::memory_order_relaxed));
}

bool MappedFileTorn(int slot) { return gSlots[slot].Torn.load(std::memory_order_relaxed); }

}  // namespace orv
