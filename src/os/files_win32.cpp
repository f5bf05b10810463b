// Files on Windows, through the ANSI file functions. The loaders' open rule
// is a handle without sharing (no other program may open the file while it
// is read); a hold is a handle that shares reading and replacement alone.
// replace_set_win32.cpp replaces them.

#include "os/files_win32.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "os/disk.h"
#include "os/files.h"
#include "os/windows_api.h"

namespace orv {

namespace win32 {

bool IsHeldError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

DWORD AttributesOf(const std::string& name) { return GetFileAttributesA(name.c_str()); }

// Only a sharing conflict is waited for: a handle is refused for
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

std::string DirectoryPrefix(const std::string& path) {
  const size_t delim = path.find_last_of("\\/:");
  return delim == std::string::npos ? std::string() : path.substr(0, delim + 1);
}

namespace {

// The directory of Path as GetFileAttributesA takes it: "C:\Lang\." for
// "C:\Lang\a.lng", "C:." for "C:a.lng", "." for a bare name.
std::string DirectoryToTest(const std::string& path) { return DirectoryPrefix(path) + "."; }

// Why a file with these attributes cannot be written, or nothing.
std::optional<std::string> WriteProblem(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
  if (attributes & FILE_ATTRIBUTE_READONLY) return "it is read-only";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReplaceProblem(const std::string& target, DWORD attributes) {
  if (attributes != kNoAttributes) return WriteProblem(attributes);
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return SystemErrorText(error);
  const DWORD dir = AttributesOf(DirectoryToTest(target));
  if (dir == kNoAttributes || !(dir & FILE_ATTRIBUTE_DIRECTORY)) return "its directory does not exist";
  return std::nullopt;
}

// A handle opened without FILE_SHARE_DELETE keeps the file from being moved
// over. Asking for delete access while sharing everything fails exactly then.
bool HeldByAnother(const std::string& target) {
  THandle probe = OpenFile(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (probe.Valid()) return false;
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace win32

namespace {

using win32::AttributesOf;
using win32::kNoAttributes;
using win32::LastErrorText;
using win32::OpenFile;
using win32::THandle;
using win32::WriteProblem;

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
  if (const auto problem = win32::ReplaceProblem(fileName, AttributesOf(fileName)))
    throw EFCreateError(fileName, *problem);
}

namespace {

// A file is held for reading and writing, sharing reading and its
// replacement only: a second hold asks for the same and is refused. A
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
// names in one process is refused like one that another process holds.
THeldFile::THeldFile(const std::string& fileName, THoldMode mode) : FFileName(fileName), FTarget(fileName) {
  const ULONGLONG giveUp = GetTickCount64() + static_cast<ULONGLONG>(CurrentDisk().HoldWait().count());
  for (;;) {
    THandle file(OpenToHold(FTarget));
    if (file.Valid()) {
      if (GetFileType(file.Get()) != FILE_TYPE_DISK) throw EFOpenError(fileName, "it is not a regular file");
      // What the file is as it is held: a reading that fails part way (for
      // want of memory) leaves it noted as it was, not as changed.
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(file.Get(), &info))
        FRead = TStamp{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                       (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, FileTimeValue(info.ftLastWriteTime),
                       0};
      FLinks = info.nNumberOfLinks;
      FHeld = true;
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
    if (mode == THoldMode::AtOnce || GetTickCount64() >= giveUp)
      throw EFileHeld(fileName, EFileHeld::THolder::AnyProgram);
    Sleep(20);
  }
}

void THeldFile::Release() {
  if (FHandle != -1) CloseHandle(reinterpret_cast<HANDLE>(FHandle));
  FHandle = -1;
  FHeld = false;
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

std::string FileIdentityOf(const std::string& fileName, uint64_t* size) {
  if (size) *size = 0;
  THandle file(CreateFileA(fileName.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info)) return {};
  if (size) *size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return std::to_string(info.dwVolumeSerialNumber) + ":" +
         std::to_string((uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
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

void CheckPresent(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(fileName, ec))) throw EFOpenError(fileName, ec.message());
  const fs::file_status target = fs::status(fileName, ec);
  if (fs::exists(target)) return;
  if (ec != std::errc::no_such_file_or_directory) throw EFOpenError(fileName, ec.message());
  throw EFOpenError(fileName, "it is a link to " + fs::read_symlink(fileName, ec).string() + ", which does not exist");
}

std::optional<TLinkTarget> LinkTargetOf(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(fileName, ec))) return std::nullopt;
  TLinkTarget link;
  link.Text = fs::read_symlink(fileName, ec).string();
  const fs::path target = fs::canonical(fileName, ec);
  if (!ec) link.Directory = target.parent_path().string();
  return link;
}

std::string RealDirectoryOf(const std::string& directory) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(directory.empty() ? "." : directory, ec);
  return ec ? std::string() : real.string();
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
