// Files on Windows, through the ANSI file functions. The loaders' open rule
// is a handle without sharing (no other program may open the file while it
// is read); a replacement is a temporary file beside the target, flushed to
// disk and moved over the target in one step.

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "errors.h"
#include "files.h"
#include "windows_api.h"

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
      throw EReadError("Cannot read file " + fileName + ": " + LastErrorText());
    }
    if (read == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  return bytes;
}

bool WriteAll(HANDLE file, TByteSpan bytes) {
  const int64_t failAfter = FileFaults().FailWriteAfter;
  size_t done = 0;
  while (done < bytes.size()) {
    size_t want = std::min<size_t>(bytes.size() - done, 1 << 20);
    if (failAfter >= 0) {
      if (done >= static_cast<uint64_t>(failAfter)) {
        SetLastError(ERROR_DISK_FULL);
        return false;
      }
      want = std::min<size_t>(want, static_cast<size_t>(failAfter) - done);
    }
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(want), &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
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
  const std::string name = target.substr(prefix.size());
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
void TReplaceSet::Add(const std::string& fileName, TByteSpan bytes, const TBytes* expected) {
  try {
    if (FileFaults().BeforeReplace) FileFaults().BeforeReplace(fileName);
    const DWORD attributes = AttributesOf(fileName);
    const bool existed = attributes != kNoAttributes;
    if (const auto problem = ReplaceProblem(fileName, attributes)) throw EFCreateError(fileName, *problem);

    // Another program holding the file keeps it as it is.
    if (existed && HeldByAnother(fileName)) throw EFCreateError(fileName, kInUse);
    if (expected) {
      if (!existed) throw EFileChanged(fileName);
      THandle current = OpenFile(fileName, GENERIC_READ, 0, OPEN_EXISTING);
      if (!current.Valid()) throw EFCreateError(fileName, LastErrorText());
      if (ReadAll(current.Get(), fileName) != *expected) throw EFileChanged(fileName);
    }

    std::string tempName;
    THandle file = CreateTempBeside(fileName, tempName);
    if (!file.Valid()) throw EFCreateError(fileName, LastErrorText());
    FItems.push_back(TItem{fileName, fileName, tempName});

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
  for (; FDone < FItems.size(); ++FDone) {
    const TItem& item = FItems[FDone];
    if (!MoveOver(item.TempName, item.Target)) {
      try {
        throw EFCreateError(item.FileName, LastErrorText());
      } catch (...) {
        Abandon();
      }
    }
  }
}

// Windows has no signal for a file size limit.
void IgnoreFileSizeSignal() {}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::string GetCurrentDir() {
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return std::string();
  std::string dir(size, '\0');
  const DWORD length = GetCurrentDirectoryA(size, dir.data());
  dir.resize(length < size ? length : 0);
  return dir;
}

bool FileExists(const std::string& fileName) {
  const DWORD attributes = AttributesOf(fileName);
  return attributes != kNoAttributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& dirName) {
  const DWORD attributes = AttributesOf(dirName);
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace orv
