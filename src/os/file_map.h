#pragma once

// Files mapped into memory for reading, guarded against the file being cut
// short meanwhile (POSIX systems; files_posix.cpp maps held files with it).
//
// A mapped file that another program truncates has no page behind the part
// past its new end, and reading there raises SIGBUS, which would end the
// process. While a guarded mapping lives, SIGBUS at an address inside it
// puts zero pages in place of the rest of the mapping and notes the mapping
// as torn; the reading goes on, and its caller finds out by
// MappedFileTorn. A SIGBUS anywhere else is left to what handled it before.

#include <cstddef>
#include <optional>

#include "base/bytes.h"

namespace orv {

struct TMappedFile {
  TByteSpan Bytes;
  int Slot = -1;  // names the mapping to the calls below
};

// Maps the first Size bytes of the file open as Fd, read only; nothing when
// it cannot be mapped (the system refuses, or too many mappings live).
std::optional<TMappedFile> MapFileGuarded(int fd, size_t size);
void UnmapFileGuarded(int slot);
bool MappedFileTorn(int slot);

}  // namespace orv
