// Memory for byte buffers on POSIX systems: a large buffer is mapped on its
// own, with its pages populated in one step.

#include <sys/mman.h>

#include <new>

#include "base/bytes.h"

namespace orv {

namespace {
// From this size on a buffer is mapped on its own.
constexpr size_t kMappedFrom = size_t{1} << 18;
}  // namespace

void* AllocateBytes(size_t n) {
  if (n >= kMappedFrom) {
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  return ::operator new(n);
}

void FreeBytes(void* p, size_t n) noexcept {
  if (n >= kMappedFrom) {
    ::munmap(p, n);
    return;
  }
  ::operator delete(p);
}

}  // namespace orv
