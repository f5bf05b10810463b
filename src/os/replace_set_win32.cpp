// Replace sets on Windows: each temporary file made beside its target and
// flushed as it is written (Windows has no flush of a whole volume for an
// ordinary user), then moved over the target, each move written through.

#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "os/disk.h"
#include "os/files_win32.h"
#include "os/interrupts.h"
#include "os/replace_set.h"
#include "os/windows_api.h"

namespace orv {

namespace {

using win32::THandle;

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

}  // namespace

// Files are moved by their whole names: no directory is kept open.
void TReplaceSet::CloseDirectories() {}

std::vector<std::string> TReplaceSet::RemoveTemporaries(size_t from) {
  std::vector<std::string> left;
  for (size_t i = from; i < FItems.size(); ++i) {
    if (!DeleteFileA(FItems[i].TempName.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
      left.push_back(FItems[i].TempName);
  }
  FItems.resize(from);
  return left;
}

void TReplaceSet::Stage(const std::string& fileName, const std::string&, const TPiecedBytes& bytes, THeldFile&& held,
                        TByteSpan) {
  TDisk& disk = CurrentDisk();
  try {
    CheckInterrupt();
    disk.AtStep(TReplaceStep::Stage, FItems.size());
    disk.BeforeReplace(fileName);
    const DWORD attributes = win32::AttributesOf(fileName);
    const bool existed = attributes != win32::kNoAttributes;
    if (const auto problem = win32::ReplaceProblem(fileName, attributes)) throw EFCreateError(fileName, *problem);

    if (held.Held()) {
      if (!held.Unchanged()) throw EFileChanged(fileName);
    } else if (existed && win32::HeldByAnother(fileName)) {
      // Another program holding the file keeps it as it is.
      throw EFCreateError(fileName, win32::kInUse);
    }

    std::string tempName;
    THandle file = CreateTempBeside(fileName, tempName);
    if (!file.Valid()) throw EFCreateError(fileName, win32::LastErrorText());
    FItems.push_back(TItem{fileName, fileName, tempName, std::move(held)});

    TTempFile temp;
    temp.Handle = reinterpret_cast<intptr_t>(file.Get());
    TSystemError error = disk.WriteTemporary(temp, bytes);
    if (error == 0 && !file.Close()) error = GetLastError();
    const TDiskFile written[] = {{-1, tempName}};
    size_t failed = 0;
    if (error == 0) error = disk.FlushFiles(written, failed);
    if (error != 0) throw EWriteError(fileName, SystemErrorText(error));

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
  TDisk& disk = CurrentDisk();
  try {
    disk.AtStep(TReplaceStep::Flush, FDone);
    // The last moment at which the set can still stop with every file as
    // it was: from here on the moves, once begun, finish.
    CheckUnchanged(FDone);
    CheckInterrupt();
  } catch (...) {
    Abandon();
  }
  for (; FDone < FItems.size(); ++FDone) {
    TItem& item = FItems[FDone];
    disk.AtStep(TReplaceStep::Rename, FDone);
    // Not every version of Windows moves a file over one that is open, even
    // with its replacement shared: the file is let go just before. Another
    // process that takes it in that moment finds, when it checks it before
    // its own renames, that it is no longer the file it read.
    item.Held = THeldFile();
    if (const TSystemError error = disk.RenameOver({-1, item.TempName}, {-1, item.Target})) {
      try {
        throw EFCreateError(item.FileName, SystemErrorText(error));
      } catch (...) {
        Abandon();
      }
    }
  }
  disk.AtStep(TReplaceStep::Done, FDone);
}

}  // namespace orv
