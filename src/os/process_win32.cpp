// The set-up of a process on Windows.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "os/process.h"

namespace orv {

// Windows has no signal for a file size limit.
void IgnoreFileSizeSignal() {}

// Windows sets no limit on open handles that a process would reach.
void AllowManyOpenFiles() {}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace orv
