#pragma once

// What the files, the replace sets and the disk of Windows share
// (files_win32.cpp): a handle that closes itself, the wait for a file that
// another program holds for a moment, and the reasons a file cannot be
// read or replaced that are this layer's own words. For src/os alone.

#include <optional>
#include <string>
#include <utility>

#include "os/windows_api.h"

namespace orv::win32 {

// A virus scanner or a search indexer holds a file it has just seen for a
// moment: an open or a move that fails because another program holds the
// file is tried again for about a second before it counts as a failure.
inline constexpr int kHeldRetries = 20;
inline constexpr DWORD kHeldRetryMs = 50;

inline constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// The reasons a file cannot be used that are this layer's own words; a
// failure of the system is told in the system's (LastErrorText).
inline constexpr const char* kInUse = "it is in use by another program";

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

// Whether Error says that another program holds the file.
bool IsHeldError(DWORD error);

// The system's text for the error of the last call that failed.
std::string LastErrorText();

DWORD AttributesOf(const std::string& name);

// CreateFileA; when the file is held by another program, tried again for a
// while. Only a file on a disk opens: a device is as good as not found.
THandle OpenFile(const std::string& name, DWORD access, DWORD share, DWORD disposition);

// The text of Path up to and including its last "\", "/" or ":"; empty for a
// bare name (the current directory).
std::string DirectoryPrefix(const std::string& path);

// What is wrong with replacing Target, or nothing. Attributes are the
// target's (kNoAttributes when it does not exist).
std::optional<std::string> ReplaceProblem(const std::string& target, DWORD attributes);

// Whether another program holds Target so that it cannot be replaced.
bool HeldByAnother(const std::string& target);

}  // namespace orv::win32
