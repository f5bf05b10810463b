#pragma once

// What the files, the replace sets and the disk of POSIX systems share
// (files_posix.cpp): a descriptor that closes itself, the file behind a
// chain of links, the directory of a path, and the reasons a file cannot be
// read or replaced that are this layer's own words. For src/os alone.

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

namespace orv::posix {

// A file descriptor that closes itself.
class TFd {
 public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  TFd(TFd&& other) noexcept : FFd(other.FFd) { other.FFd = -1; }
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) {
      Close();
      FFd = other.FFd;
      other.FFd = -1;
    }
    return *this;
  }
  ~TFd() { Close(); }
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }
  bool Valid() const { return FFd >= 0; }
  int Close() {
    int result = 0;
    if (FFd >= 0) result = ::close(FFd);
    FFd = -1;
    return result;
  }

 private:
  int FFd;
};

// The reasons a file cannot be used that are this layer's own words; a
// failure of the system is told in the system's (strerror).
inline constexpr const char* kInUse = "it is in use by another program";

// Why a file of this kind is no file to read or replace.
std::string NotAFile(const struct stat& st);

// Follows a chain of symbolic links to the file that finally stands behind
// FileName, which need not exist yet.
std::string ResolveLinks(const std::string& fileName);

// The directory of Path; "." for a bare name.
std::string DirectoryOf(const std::string& path);

// What is wrong with replacing Target, or nothing; Existing receives what
// the system says of the target when it is there. Besides the rights of the
// user, everything that would make the rename fail once made, or make the
// new file lose what the old one had: an immutable or append-only file or
// directory, a file that is a mount point (a bind mount), a file of another
// user in a sticky directory, a group with rights of its own that the user
// cannot give a file.
std::optional<std::string> ReplaceProblem(const std::string& target, struct stat* existing);

// Gives the new file open as Fd the extended attributes of Original, its
// access control list among them (system.posix_acl_access), but for the
// security label, which the system sets. What went wrong when one cannot
// be read or given, or nothing.
std::optional<std::string> KeepAttributes(const std::string& original, int fd);

}  // namespace orv::posix
