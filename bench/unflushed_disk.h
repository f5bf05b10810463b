#pragma once

// The disk in place with its flushes left out, for benchmarks of everything
// but the waits of the disk itself. In place while it lives.

#include <span>
#include <string>

#include "os/disk.h"

namespace orv::bench {

class TUnflushedDisk : public TDiskWrapper {
 public:
  TSystemError FlushFiles(std::span<const TDiskFile>, size_t&) override { return 0; }
  void FlushDirectories(std::span<const intptr_t>) override {}

 private:
  TDiskScope FScope{*this};
};

}  // namespace orv::bench
