// Replace sets on Windows: each temporary file made beside its target and
// flushed as it is written (Windows has no flush of a whole volume for an
// ordinary user), then moved over the target, each move written through.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "os/files_win32.h"
#include "os/interrupts.h"
#include "os/replace_set.h"
#include "os/windows_api.h"

namespace orv {

namespace {

using win32::AttributesOf;
using win32::HeldByAnother;
using win32::IsHeldError;
using win32::kHeldRetries;
using win32::kHeldRetryMs;
using win32::kInUse;
using win32::kNoAttributes;
using win32::LastErrorText;
using win32::ReplaceProblem;
using win32::THandle;

bool WriteAll(HANDLE file, const TPiecedBytes& bytes) {
  uint64_t written = 0;
  for (const TByteSpan piece : bytes.Pieces()) {
    for (size_t done = 0; done < piece.size();) {
      const size_t want = WritableBeforeFault(written, std::min<size_t>(piece.size() - done, 1 << 20));
      DWORD wrote = 0;
      if (want == 0) {
        SetLastError(ERROR_DISK_FULL);
        return false;
      }
      if (!WriteFile(file, piece.data() + done, static_cast<DWORD>(want), &wrote, nullptr)) return false;
      if (wrote == 0) {
        SetLastError(ERROR_DISK_FULL);
        return false;
      }
      done += wrote;
      written += wrote;
    }
  }
  return true;
}

// A fresh, empty file beside Target, opened for writing: "<dir>.<name>.orv-<n>".
THandle CreateTempBeside(const std::string& target, std::string& tempName) {
  const std::string prefix = win32::DirectoryPrefix(target);
  const std::string name = TempStem(target.substr(prefix.size()), NameMaxOf(prefix));
  unsigned long long seed = GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%08lx", static_cast<unsigned long>(seed >> 32));
    tempName = prefix + "." + name + ".orv-" + suffix;
    THandle file(CreateFileA(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return THandle();
}

// MoveFileExA over the target, tried again while another program holds it.
// False, with the last error set, when the system refuses or a test's fault
// says it is to fail (as a failing disk would).
bool MoveOver(const std::string& from, const std::string& to) {
  if (RenameFaultDue()) {
    SetLastError(ERROR_IO_DEVICE);
    return false;
  }
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    if (!IsHeldError(GetLastError()) || attempt == kHeldRetries) return false;
    Sleep(kHeldRetryMs);
  }
}

}  // namespace

std::vector<std::string> TReplaceSet::RemoveTemporaries(size_t from) {
  std::vector<std::string> left;
  for (size_t i = from; i < FItems.size(); ++i) {
    if (!DeleteFileA(FItems[i].TempName.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
      left.push_back(FItems[i].TempName);
  }
  FItems.resize(from);
  return left;
}

// Windows has no flush of a whole volume for an ordinary user: each
// temporary file is flushed as it is written, and each move is written
// through.
void TReplaceSet::Stage(const std::string& fileName, const std::string&, const TPiecedBytes& bytes, THeldFile&& held,
                        TByteSpan) {
  try {
    CheckInterrupt();
    if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Stage, FItems.size());
    if (FileFaults().BeforeReplace) FileFaults().BeforeReplace(fileName);
    const DWORD attributes = AttributesOf(fileName);
    const bool existed = attributes != kNoAttributes;
    if (const auto problem = ReplaceProblem(fileName, attributes)) throw EFCreateError(fileName, *problem);

    if (held.Held()) {
      if (!held.Unchanged()) throw EFileChanged(fileName);
    } else if (existed && HeldByAnother(fileName)) {
      // Another program holding the file keeps it as it is.
      throw EFCreateError(fileName, kInUse);
    }

    std::string tempName;
    THandle file = CreateTempBeside(fileName, tempName);
    if (!file.Valid()) throw EFCreateError(fileName, LastErrorText());
    FItems.push_back(TItem{fileName, fileName, tempName, std::move(held)});

    if (!WriteAll(file.Get(), bytes) || (!FileFaults().SkipSync && !FlushFileBuffers(file.Get())) || !file.Close())
      throw EWriteError(fileName, LastErrorText());

    // The new file takes the original's hidden, system and archive marks; its
    // access rights are those of the directory, as for any new file there.
    if (existed) {
      const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      SetFileAttributesA(tempName.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
    }
  } catch (...) {
    Abandon();
  }
}

void TReplaceSet::Commit() {
  if (FDone == FItems.size()) return;
  try {
    if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Flush, FDone);
    // The last moment at which the run can still stop with every file as it
    // was: from here on the moves, once begun, finish.
    CheckUnchanged(FDone);
    CheckInterrupt();
  } catch (...) {
    Abandon();
  }
  for (; FDone < FItems.size(); ++FDone) {
    TItem& item = FItems[FDone];
    if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Rename, FDone);
    // Not every version of Windows moves a file over one that is open, even
    // with its replacement shared: the file is let go just before. A second
    // run that takes it in that moment finds, when it checks it before its
    // own renames, that it is no longer the file it read.
    item.Held = THeldFile();
    if (!MoveOver(item.TempName, item.Target)) {
      try {
        throw EFCreateError(item.FileName, LastErrorText());
      } catch (...) {
        Abandon();
      }
    }
  }
  if (FileFaults().AtStep) FileFaults().AtStep(TReplaceStep::Done, FDone);
}

}  // namespace orv
