// The search for a run of bytes on Windows, whose C library has no memmem:
// the standard library's Boyer-Moore-Horspool searcher, which skips ahead
// by up to the length of the bytes wanted.

#include <algorithm>
#include <functional>

#include "bytes.h"

namespace orv {

bool ContainsBytes(TByteSpan bytes, TByteSpan wanted) {
  const std::boyer_moore_horspool_searcher searcher(wanted.begin(), wanted.end());
  return std::search(bytes.begin(), bytes.end(), searcher) != bytes.end();
}

}  // namespace orv
