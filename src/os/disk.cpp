// The disk in place: the system's, or the one a scope put there.

#include "os/disk.h"

#include <atomic>

namespace orv {

namespace {

// Null while the system's disk is in place. Read on every thread of the process,
// set only while no file is being replaced.
std::atomic<TDisk*> gCurrent{nullptr};

}  // namespace

TDisk& CurrentDisk() {
  TDisk* const disk = gCurrent.load(std::memory_order_acquire);
  return disk ? *disk : SystemDisk();
}

TDiskScope::TDiskScope(TDisk& disk) : FOuter(gCurrent.exchange(&disk, std::memory_order_acq_rel)) {}

TDiskScope::~TDiskScope() { gCurrent.store(FOuter, std::memory_order_release); }

}  // namespace orv
