// Memory for byte buffers on Windows: the heap, whatever the size.

#include <new>

#include "base/bytes.h"

namespace orv {

void* AllocateBytes(size_t n) { return ::operator new(n); }

void FreeBytes(void* p, size_t) noexcept { ::operator delete(p); }

}  // namespace orv
