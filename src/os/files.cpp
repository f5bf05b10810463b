// What the files of every platform share: their errors and a replacement of
// one file as a set of one.
// files_posix.cpp and files_win32.cpp have the rest.

#include "os/files.h"

#include <utility>

#include "base/errors.h"
#include "os/replace_set.h"

namespace orv {

EFileHeld::EFileHeld(const std::string& fileName, THolder holder)
    : EFOpenError(fileName, holder == THolder::Hold ? "another process holds it" : "another process has it open"),
      FFileName(fileName),
      FHolder(holder) {}

// Commit runs before this returns, so the viewed bytes need to last only as long as the call.
void ReplaceFile(const std::string& fileName, TByteSpan bytes) { ReplaceFile(fileName, TPiecedBytes::ViewOf(bytes)); }

void ReplaceFile(const std::string& fileName, const TPiecedBytes& bytes) {
  TReplaceSet set;
  set.Add(fileName, bytes);
  set.Commit();
}

// The source is left with -1, null and false, so its destructor closes and unmaps nothing and does
// not give up the hold a second time.
THeldFile::THeldFile(THeldFile&& other) noexcept
    : FFileName(std::move(other.FFileName)),
      FTarget(std::move(other.FTarget)),
      FEntry(std::move(other.FEntry)),
      FHandle(std::exchange(other.FHandle, -1)),
      FRead(other.FRead),
      FLinks(other.FLinks),
      FHeld(std::exchange(other.FHeld, false)),
      FPinned(std::exchange(other.FPinned, nullptr)),
      FHold(other.FHold),
      FDirectory(std::exchange(other.FDirectory, -1)) {}

THeldFile& THeldFile::operator=(THeldFile&& other) noexcept {
  if (this != &other) {
    // On POSIX, overwriting a live hold without this would leave its count in gHolds, and the
    // directory locked.
    Release();
    FFileName = std::move(other.FFileName);
    FTarget = std::move(other.FTarget);
    FEntry = std::move(other.FEntry);
    FHandle = std::exchange(other.FHandle, -1);
    FRead = other.FRead;
    FLinks = other.FLinks;
    FHeld = std::exchange(other.FHeld, false);
    FPinned = std::exchange(other.FPinned, nullptr);
    FHold = other.FHold;
    FDirectory = std::exchange(other.FDirectory, -1);
  }
  return *this;
}

// On POSIX the lock may outlast this: with two files held in one directory, Count goes from 2 to 1
// and the descriptor stays open.
THeldFile::~THeldFile() { Release(); }

bool THeldFile::Held() const { return FHeld; }

// FBytes may look into FBuffer, so this relies on moving a TBytes leaving its bytes in place. Slot
// 0 is a real mapping; -1 means none.
TFileBytes::TFileBytes(TFileBytes&& other) noexcept
    : FBuffer(std::move(other.FBuffer)),
      FBytes(std::exchange(other.FBytes, TByteSpan())),
      FMapping(std::exchange(other.FMapping, -1)) {}

TFileBytes& TFileBytes::operator=(TFileBytes&& other) noexcept {
  if (this != &other) {
    Release();
    FBuffer = std::move(other.FBuffer);
    FBytes = std::exchange(other.FBytes, TByteSpan());
    FMapping = std::exchange(other.FMapping, -1);
  }
  return *this;
}

// Spans taken from Bytes() end here, mapped or buffered.
TFileBytes::~TFileBytes() { Release(); }

}  // namespace orv
