#pragma once

// Files as the system uses them: read whole into memory, and replaced whole.
//
// Reading follows the open rules of the language file loaders: a file is
// opened for reading and writing with no sharing; when that fails it is
// created empty instead. Writing never truncates a user's file in place: the
// new bytes go to a fresh temporary file beside it, are flushed to disk, and
// the temporary file is renamed over the original, so that any failure leaves
// the original byte for byte as it was and no temporary file behind.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "errors.h"

namespace orv {

// The separator between the parts of a path on this platform.
#ifdef _WIN32
inline constexpr char kPathDelim = '\\';
#else
inline constexpr char kPathDelim = '/';
#endif

struct TFileContent {
  TBytes Bytes;
  bool Existed = false;  // false when the file had to be created
};

// The errors below say why after the platform's text, in this layer's words
// where it found the fault itself ("it is read-only", "it is a directory",
// "its directory does not exist", "it is in use by another program") and in
// the system's where the system refused (strerror, or the Windows system
// message): "Cannot create file L/En.lng: it is read-only". They name the
// file as the caller did, never a temporary file that stands for it.

// Opens FileName for reading and writing with no sharing and reads it whole.
// When it cannot be opened, for whatever reason, it is created empty; when
// that fails too, EFCreateError ("Cannot create file %s: <why>") is raised.
TFileContent ReadOrCreateFile(const std::string& fileName);

// Opens an existing file for reading with no sharing and reads it whole.
// Raises EFOpenError ("Cannot open file %s: <why>") when it cannot be opened.
TBytes ReadFileWhole(const std::string& fileName);

// Replaces the file FileName with Bytes, or creates it, atomically. A symbolic
// link is followed and stays a link; the original's permissions are kept.
// Raises EFCreateError when the target cannot be written (read-only, a
// directory, a missing directory, held by another program) and EWriteError
// ("Stream write error: %s: <why>") when writing the new bytes fails; either
// way the original is untouched.
void ReplaceFile(const std::string& fileName, TByteSpan bytes);

// A file that holds other bytes than those a caller read from it and means
// to replace: another program changed it (or removed it) in between.
class EFileChanged : public Exception {
 public:
  explicit EFileChanged(const std::string& fileName)
      : Exception(fileName + " has changed since it was read; nothing was written") {}
};

// Several files replaced together, as one step as far as a file system
// allows. Add writes the new bytes of each file to a temporary file beside
// it; Commit flushes them all to disk at once and then renames each over its
// file, in the order they were added, and flushes the directories. Until
// Commit renames, every file is untouched; the temporary files of a set that
// fails, or that is destroyed before Commit, are removed.
//
// One flush for the whole set, not one per file, is what makes rewriting
// hundreds of files quick: each flush waits for the disk.
class TReplaceSet {
 public:
  TReplaceSet() = default;
  TReplaceSet(const TReplaceSet&) = delete;
  TReplaceSet& operator=(const TReplaceSet&) = delete;
  ~TReplaceSet();

  // Writes Bytes to a temporary file beside FileName, with ReplaceFile's
  // checks and errors. With Expected, FileName must still hold exactly those
  // bytes (the ones the caller read and worked from), else EFileChanged is
  // raised. A failure removes every temporary file of the set; one that
  // cannot be removed (its directory turned read-only meanwhile) is named in
  // the message of the error, then an Exception.
  void Add(const std::string& fileName, TByteSpan bytes, const TBytes* expected = nullptr);
  // Flushes and renames as said above. A rename that fails raises
  // EFCreateError for its file: the files before it are replaced, those
  // from it on are untouched (Done tells how many were replaced).
  void Commit();

  size_t Count() const { return FItems.size(); }
  size_t Done() const { return FDone; }

  struct TItem {
    std::string FileName;  // as the caller named it
    std::string Target;    // the file that is replaced (links followed)
    std::string TempName;
  };

 private:
  // Removes the temporary files from the item From on and forgets them;
  // gives the names of those that could not be removed.
  std::vector<std::string> RemoveTemporaries(size_t from);
  // Called while an exception is handled: removes the temporary files not
  // yet renamed and raises the exception again, with a word on any that
  // could not be removed.
  [[noreturn]] void Abandon();

  std::vector<TItem> FItems;
  size_t FDone = 0;
};

// Raises EFOpenError when FileName, found by a directory search, has nothing
// behind it to read: it is gone ("Cannot open file X: No such file or
// directory"), or it is a symbolic link whose target does not exist ("Cannot
// open file L/Ghost.lng: it is a link to ../Old/Ghost.lng, which does not
// exist", the target as the link holds it). Opens and creates nothing: a
// loader that creates a missing file would create the link's target.
void CheckPresent(const std::string& fileName);

// Raises EFCreateError when ReplaceFile would refuse FileName now because of
// the target itself (read-only, a directory, a directory that cannot be
// written). Writes nothing.
void CheckReplaceable(const std::string& fileName);

// The current directory of the process, without a trailing separator (but
// for the root).
std::string GetCurrentDir();

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);

// Makes a write past the process's file size limit (ulimit -f) fail with
// EFBIG, to be cleaned up like a full disk, instead of ending the process
// with SIGXFSZ part way through and leaving a temporary file behind. A
// program calls it once, as it starts; on Windows it does nothing.
void IgnoreFileSizeSignal();

// Puts standard input and standard output in binary mode, so that the bytes
// of a file pass through them unchanged: on Windows no CR is added before
// LF and none taken away, and a Ctrl-Z does not end the input. A program
// calls it once, as it starts; elsewhere it does nothing.
void UseBinaryStandardStreams();

// Faults that tests switch on to see what a failing disk does.
struct TFileFaults {
  // Writing fails with "no space left" once this many bytes of one
  // replacement are written; -1 switches it off.
  int64_t FailWriteAfter = -1;
  // A rename fails once this many renames have succeeded; -1 switches it
  // off, 0 fails the first.
  int64_t FailRenameAfter = -1;
  // Flushing to disk is skipped (benchmarks of everything but the disk).
  bool SkipSync = false;
  // Called with the file name before a replacement looks at its file: a
  // test changes the file there, as another program might.
  std::function<void(const std::string&)> BeforeReplace;
};
TFileFaults& FileFaults();

// Whether the rename (on Windows the move) that comes next is to fail, as
// FailRenameAfter says; counts the renames that succeed.
bool RenameFaultDue();

}  // namespace orv
