// The set-up of a process on POSIX systems.

#include <signal.h>
#include <sys/resource.h>

#include "os/process.h"

namespace orv {

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

void AllowManyOpenFiles() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Standard streams carry bytes unchanged here already.
void UseBinaryStandardStreams() {}

}  // namespace orv
