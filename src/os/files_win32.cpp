// Files on Windows, through the ANSI file functions. The loaders' open rule
// is a handle without sharing (no other program may open the file while it
// is read); a replacement is a temporary file beside the target, flushed to
// disk and moved over the target in one step.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "base/errors.h"
#include "os/files.h"
#include "os/windows_api.h"

namespace orv {

namespace {

// A virus scanner or a search indexer holds a file it has just seen for a
// moment: an open or a move that fails because another program holds the
// file is tried again for about a second before it counts as a failure.
constexpr int kHeldRetries = 20;
constexpr DWORD kHeldRetryMs = 50;

// A handle that closes itself.
class THandle {
 public:
  explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : FHandle(handle) {}
  THandle(THandle&& other) noexcept : FHandle(other.FHandle) { other.FHandle = INVALID_HANDLE_VALUE; }
  THandle& operator=(THandle&& other) noexcept {
    if (this != &other) {
      Close();
      FHandle = other.FHandle;
      other.FHandle = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }
  HANDLE Get() const { return FHandle; }
  HANDLE Release() { return std::exchange(FHandle, INVALID_HANDLE_VALUE); }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  bool Close() {
    bool closed = true;
    if (Valid()) closed = CloseHandle(FHandle) != 0;
    FHandle = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE FHandle;
};

bool IsHeldError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// The reasons a file cannot be used that are this layer's own words; a
// failure of the system is told in the system's (LastErrorText).
constexpr const char* kInUse = "it is in use by another program";
// Windows does not tell a run of the convertor from another program that
// holds a file.
constexpr const char* kHeldByAnotherRun = "another run of the convertor, or another program, holds it";

// The system's text for the error of the last call that failed.
std::string LastErrorText() { return SystemErrorText(GetLastError()); }

DWORD AttributesOf(const std::string& name) { return GetFileAttributesA(name.c_str()); }

// CreateFileA; when the file is held by another program, tried again for a
// while. Only a sharing conflict is waited for: a handle is refused for
// ERROR_ACCESS_DENIED also when the file is read-only or a directory, which
// no waiting mends, and the callers refuse those before they get here.
THandle OpenFile(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
  for (int attempt = 0;; ++attempt) {
    THandle file(CreateFileA(name.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) {
      // Device names (CON, NUL, COM1, ...) open as devices: only a file on a
      // disk is a file here, and a device is as good as not found.
      if (GetFileType(file.Get()) == FILE_TYPE_DISK) return file;
      file.Close();
      SetLastError(ERROR_FILE_NOT_FOUND);
      return file;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return file;
    if (attempt == kHeldRetries) {
      SetLastError(error);
      return file;
    }
    Sleep(kHeldRetryMs);
  }
}

TBytes ReadAll(HANDLE file, const std::string& fileName) {
  TBytes bytes;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) bytes.reserve(static_cast<size_t>(size.QuadPart));
  uint8_t chunk[1 << 16];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
      throw EReadError::CannotRead(fileName, LastErrorText());
    }
    if (read == 0) break;
    AppendBytes(bytes, chunk, read);
  }
  return bytes;
}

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

// The text of Path up to and including its last "\", "/" or ":"; empty for a
// bare name (the current directory).
std::string DirectoryPrefix(const std::string& path) {
  const size_t delim = path.find_last_of("\\/:");
  return delim == std::string::npos ? std::string() : path.substr(0, delim + 1);
}

// The directory of Path as GetFileAttributesA takes it: "C:\Lang\." for
// "C:\Lang\a.lng", "C:." for "C:a.lng", "." for a bare name.
std::string DirectoryToTest(const std::string& path) { return DirectoryPrefix(path) + "."; }

// Why a file with these attributes cannot be written, or nothing.
std::optional<std::string> WriteProblem(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
  if (attributes & FILE_ATTRIBUTE_READONLY) return "it is read-only";
  return std::nullopt;
}

// What is wrong with replacing Target, or nothing. Attributes are the
// target's (kNoAttributes when it does not exist).
std::optional<std::string> ReplaceProblem(const std::string& target, DWORD attributes) {
  if (attributes != kNoAttributes) return WriteProblem(attributes);
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return SystemErrorText(error);
  const DWORD dir = AttributesOf(DirectoryToTest(target));
  if (dir == kNoAttributes || !(dir & FILE_ATTRIBUTE_DIRECTORY)) return "its directory does not exist";
  return std::nullopt;
}

// A fresh, empty file beside Target, opened for writing: "<dir>.<name>.orv-<n>".
THandle CreateTempBeside(const std::string& target, std::string& tempName) {
  const std::string prefix = DirectoryPrefix(target);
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

// Whether another program holds Target so that it cannot be replaced: a
// handle opened without FILE_SHARE_DELETE keeps the file from being moved
// over. Asking for delete access while sharing everything fails exactly then.
bool HeldByAnother(const std::string& target) {
  THandle probe = OpenFile(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (probe.Valid()) return false;
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

TFileContent ReadOrCreateFile(const std::string& fileName) {
  TFileContent content;
  // A read-only file cannot be opened for writing on Windows, by any user
  // (Wine run as root would open it anyway; its attribute says the same).
  const DWORD attributes = AttributesOf(fileName);
  if (attributes != kNoAttributes) {
    if (const auto problem = WriteProblem(attributes)) throw EFCreateError(fileName, *problem);
  }
  THandle file = OpenFile(fileName, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  if (file.Valid()) {
    content.Existed = true;
  } else {
    // Created without truncation: an existing file that could not be opened
    // is never emptied here.
    file = THandle(CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw EFCreateError(fileName, LastErrorText());
    content.Existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) throw EFCreateError(fileName, "it is a device");
  }
  content.Bytes = ReadAll(file.Get(), fileName);
  return content;
}

TBytes ReadFileWhole(const std::string& fileName) {
  THandle file = OpenFile(fileName, GENERIC_READ, 0, OPEN_EXISTING);
  if (!file.Valid()) throw EFOpenError(fileName, LastErrorText());
  return ReadAll(file.Get(), fileName);
}

void CheckReplaceable(const std::string& fileName) {
  if (const auto problem = ReplaceProblem(fileName, AttributesOf(fileName))) throw EFCreateError(fileName, *problem);
}

namespace {

// A file is held for reading and writing, sharing reading and its
// replacement only: a second run asks for the same and is refused. A
// read-only file, which cannot be opened for writing, is held for reading;
// it is not replaced anyway.
constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_DELETE;

HANDLE OpenToHold(const std::string& fileName) {
  HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, kHeldShare, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
  const DWORD attributes = AttributesOf(fileName);
  if (attributes == kNoAttributes || !(attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return file;
  }
  return CreateFileA(fileName.c_str(), GENERIC_READ, kHeldShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

int64_t FileTimeValue(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

// Windows keeps no list of the holds of the process: a file held under two
// names in one run is refused like one that another run holds.
THeldFile::THeldFile(const std::string& fileName, THoldMode mode) : FFileName(fileName), FTarget(fileName) {
  const ULONGLONG giveUp = GetTickCount64() + static_cast<ULONGLONG>(FileFaults().HoldWaitMs);
  for (;;) {
    THandle file(OpenToHold(FTarget));
    if (file.Valid()) {
      if (GetFileType(file.Get()) != FILE_TYPE_DISK) throw EFOpenError(fileName, "it is not a regular file");
      FHandle = reinterpret_cast<intptr_t>(file.Release());
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
      const DWORD attributes = AttributesOf(fileName);
      if (attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw EFOpenError(fileName, "it is a directory");
      throw EFOpenError(fileName, SystemErrorText(error));
    }
    if (mode == THoldMode::AtOnce || GetTickCount64() >= giveUp) throw EFOpenError(fileName, kHeldByAnotherRun);
    Sleep(20);
  }
}

void THeldFile::Release() {
  if (FHandle != -1) CloseHandle(reinterpret_cast<HANDLE>(FHandle));
  FHandle = -1;
}

TBytes THeldFile::Read() {
  const HANDLE file = reinterpret_cast<HANDLE>(FHandle);
  LARGE_INTEGER start{};
  BY_HANDLE_FILE_INFORMATION info;
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) throw EReadError::CannotRead(FFileName, LastErrorText());
  TBytes bytes = ReadAll(file, FFileName);
  if (!GetFileInformationByHandle(file, &info)) throw EReadError::CannotRead(FFileName, LastErrorText());
  FRead = TStamp{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                 (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, FileTimeValue(info.ftLastWriteTime), 0};
  return bytes;
}

// A file held here is read whole, as every other file: the mapping and the
// system's copy between files are those of POSIX systems.
TFileBytes THeldFile::Map() { return TFileBytes(Read()); }

void TFileBytes::Release() {}

bool TFileBytes::Torn() const { return false; }

bool THeldFile::Unchanged() const {
  // A file that another program deleted stays in its directory until the
  // last handle to it is closed, this one included: it is only marked.
  FILE_STANDARD_INFO standard;
  if (FHandle != -1 &&
      GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(FHandle), FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending)
    return false;
  THandle file(CreateFileA(FTarget.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return false;
  return TStamp{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, FileTimeValue(info.ftLastWriteTime),
                0} == FRead;
}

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

std::string GetCurrentDir() {
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return std::string();
  std::string dir(size, '\0');
  const DWORD length = GetCurrentDirectoryA(size, dir.data());
  dir.resize(length < size ? length : 0);
  return dir;
}

// NTFS and FAT32 with long names allow names of 255 characters.
size_t NameMaxOf(const std::string&) { return 255; }

bool RemoveFile(const std::string& fileName) { return DeleteFileA(fileName.c_str()) != 0; }

bool FileExists(const std::string& fileName) {
  const DWORD attributes = AttributesOf(fileName);
  return attributes != kNoAttributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& dirName) {
  const DWORD attributes = AttributesOf(dirName);
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace orv
