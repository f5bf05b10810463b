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
#include <string>

#include "bytes.h"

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

// Opens FileName for reading and writing with no sharing and reads it whole.
// When it cannot be opened, for whatever reason, it is created empty; when
// that fails too, EFCreateError ("Cannot create file %s") is raised.
TFileContent ReadOrCreateFile(const std::string& fileName);

// Opens an existing file for reading with no sharing and reads it whole.
// Raises EFOpenError ("Cannot open file %s") when it cannot be opened.
TBytes ReadFileWhole(const std::string& fileName);

// Replaces the file FileName with Bytes, or creates it, atomically. A symbolic
// link is followed and stays a link; the original's permissions are kept.
// Raises EFCreateError when the target cannot be written (read-only, a
// directory, a missing directory, held by another program) and EWriteError
// when writing the new bytes fails; either way the original is untouched.
void ReplaceFile(const std::string& fileName, TByteSpan bytes);

// Raises EFCreateError when ReplaceFile would refuse FileName now because of
// the target itself (read-only, a directory, a directory that cannot be
// written). Writes nothing.
void CheckReplaceable(const std::string& fileName);

// The current directory of the process, without a trailing separator (but
// for the root).
std::string GetCurrentDir();

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);

// Faults that tests switch on to see what a failing disk does.
struct TFileFaults {
  // Writing fails with "no space left" once this many bytes of one
  // replacement are written; -1 switches it off.
  int64_t FailWriteAfter = -1;
  // The final rename fails.
  bool FailRename = false;
  // Flushing to disk is skipped (benchmarks of everything but the disk).
  bool SkipSync = false;
};
TFileFaults& FileFaults();

}  // namespace orv
