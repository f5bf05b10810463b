// The search for a run of bytes on POSIX systems: the C library's memmem,
// which looks at several bytes at a time.

#include <string.h>

#include "bytes.h"

namespace orv {

bool ContainsBytes(TByteSpan bytes, TByteSpan wanted) {
  if (wanted.empty()) return true;
  // An empty span may have no address at all, which memmem may not be given.
  if (bytes.size() < wanted.size()) return false;
  return ::memmem(bytes.data(), bytes.size(), wanted.data(), wanted.size()) != nullptr;
}

}  // namespace orv
