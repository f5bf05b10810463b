#pragma once

// The disk as the file layer reaches it where a disk can fail or be
// watched: the bytes of a temporary file written, files flushed to disk, a
// file renamed over another, the moment a replacement looks at its file,
// each step of a set of replacements, and how long a held file is waited
// for. Everything else the file layer asks of the system directly.
//
// The system's own disk serves unless a TDiskScope puts another in its
// place for as long as the scope lives. Another disk is made by wrapping
// the one in place (TDiskWrapper) and changing what it needs: a disk that
// fills up after so many bytes, one whose renames fail, one that skips the
// flushes. So a test makes the disk fail as a real one would, and nothing
// in the file layer knows a test from real work.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "base/bytes.h"

namespace orv {

// The steps of a set of replacements (replace_set.h).
enum class TReplaceStep;

// A failure as the system reports it: errno on POSIX systems, the Windows
// error code (GetLastError) on Windows; 0 for none.
using TSystemError = uint32_t;

// The system's codes for the failures a disk is most often made to report:
// no space left on it, and an input/output error.
TSystemError DiskFullError();
TSystemError DiskIoError();

// A file as the disk is told of it. On POSIX systems its directory, open
// (Directory), and its name there: a directory renamed meanwhile, or a path
// longer than the system takes whole, is then no obstacle. On Windows its
// whole name, and Directory -1.
struct TDiskFile {
  intptr_t Directory = -1;
  std::string Name;
};

// A temporary file that receives the new bytes of a replacement.
struct TTempFile {
  intptr_t Handle = -1;  // open for writing and empty: the platform's descriptor or handle
  // The file replaced, when it is held, and what was read from it: the
  // new bytes that are views of Read are copied from Source.
  intptr_t Source = -1;
  TByteSpan Read;
};

class TDisk {
 public:
  virtual ~TDisk() = default;

  // Writes Bytes to the temporary file File in order: the pieces that are
  // views of File.Read copied from File.Source by the system where it can
  // (on POSIX systems, page cache to page cache, as cp does), the rest
  // written. 0 once every byte is written, else the system's code for the
  // failure; the file then holds some of the bytes, or none. A source cut
  // short under its mapping fails with EFAULT.
  virtual TSystemError WriteTemporary(const TTempFile& file, const TPiecedBytes& bytes) = 0;
  // Flushes Files to disk, as one flush where the system has one. 0, or the
  // system's code for the failure and in Failed the index of the file it
  // concerns.
  virtual TSystemError FlushFiles(std::span<const TDiskFile> files, size_t& failed) = 0;
  // Flushes the directories open as Dirs (POSIX systems; Windows has none
  // to flush), so that the renames made in them last. A directory that
  // cannot be flushed is passed over: its renames are made.
  virtual void FlushDirectories(std::span<const intptr_t> dirs) = 0;
  // Renames (on Windows moves) the file From over the file To in one step.
  virtual TSystemError RenameOver(const TDiskFile& from, const TDiskFile& to) = 0;

  // The moment before a replacement looks at its file FileName: whether it
  // is there, can be written, and is still the file that was read. The
  // system's disk does nothing here; another program may change the file.
  virtual void BeforeReplace(const std::string& fileName) = 0;
  // A set of replacements reaching Step of its work, with Index the file at
  // hand. The system's disk does nothing here; a request to stop may come.
  virtual void AtStep(TReplaceStep step, size_t index) = 0;
  // How long a file that another holds is waited for before a hold of it
  // gives up (THeldFile).
  virtual std::chrono::milliseconds HoldWait() const = 0;
};

// The system's own disk.
TDisk& SystemDisk();

// The disk in place now: the system's, or the one of the innermost
// TDiskScope alive. The file layer goes through it on every thread.
TDisk& CurrentDisk();

// Puts Disk in place of the current one while it lives. Scopes nest; each
// is made and ends on one thread, while no file is being replaced.
class TDiskScope {
 public:
  explicit TDiskScope(TDisk& disk);
  TDiskScope(const TDiskScope&) = delete;
  TDiskScope& operator=(const TDiskScope&) = delete;
  ~TDiskScope();

 private:
  TDisk* FOuter;
};

// A disk that hands every operation on to Target: a disk that differs in a
// few operations derives from it and changes those alone.
class TDiskWrapper : public TDisk {
 public:
  explicit TDiskWrapper(TDisk& target = CurrentDisk()) : FTarget(target) {}

  TSystemError WriteTemporary(const TTempFile& file, const TPiecedBytes& bytes) override {
    return FTarget.WriteTemporary(file, bytes);
  }
  TSystemError FlushFiles(std::span<const TDiskFile> files, size_t& failed) override {
    return FTarget.FlushFiles(files, failed);
  }
  void FlushDirectories(std::span<const intptr_t> dirs) override { FTarget.FlushDirectories(dirs); }
  TSystemError RenameOver(const TDiskFile& from, const TDiskFile& to) override {
    return FTarget.RenameOver(from, to);
  }
  void BeforeReplace(const std::string& fileName) override { FTarget.BeforeReplace(fileName); }
  void AtStep(TReplaceStep step, size_t index) override { FTarget.AtStep(step, index); }
  std::chrono::milliseconds HoldWait() const override { return FTarget.HoldWait(); }

  TDisk& Target() const { return FTarget; }

 private:
  TDisk& FTarget;
};

}  // namespace orv
