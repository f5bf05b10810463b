#pragma once

// What the files, the replace sets and the disk of POSIX systems share
// (files_posix.cpp): a descriptor that closes itself, a file reached through
// its directory, the file behind a chain of links, the directory of a path,
// and the reasons a file cannot be read or replaced that are this layer's
// own words. For src/os alone.
//
// Files are reached relative to their directory wherever the system allows
// (the *at calls): a path longer than the system takes whole (PATH_MAX) is
// opened part by part, and a file whose directory is open is still found
// where it is after the directory is renamed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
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

// Opens the directory Path (links followed) with Flags (O_RDONLY, or
// O_PATH where it is only a place to start from), O_DIRECTORY and
// O_CLOEXEC added. A path the system takes whole is opened at once; a
// longer one part by part, each part relative to the one before. An
// invalid descriptor, with errno set, when it cannot be opened.
TFd OpenDirectory(const std::string& path, int flags = O_RDONLY);

// A file named by a directory and a name in it, as the *at calls take it:
// a path the system takes whole stays as it is, from the current directory
// (AT_FDCWD), and a longer one has its directory opened (OpenDirectory).
// Valid is false, with errno set, when that directory cannot be opened.
class TAt {
 public:
  explicit TAt(const std::string& path);
  int Dir() const { return FDir; }
  const char* Name() const { return FName.c_str(); }
  bool Valid() const { return FDir == AT_FDCWD || FOwned.Valid(); }

 private:
  TFd FOwned;
  int FDir = AT_FDCWD;
  std::string FName;
};

// The last part of Path: the name of its entry in its directory; "." for a
// path that ends in a separator or is the root.
std::string EntryOf(const std::string& path);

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

// Opens the directory of the file Target to replace the file there; an
// invalid descriptor, with Problem saying why in ReplaceProblem's words
// ("its directory does not exist"), when it cannot be opened.
TFd OpenDirectoryOf(const std::string& target, std::string& problem);

// What is wrong with replacing the entry Name of the directory open as Dir,
// or nothing; Existing receives what the system says of the target when it
// is there. Besides the rights of the
// user, everything that would make the rename fail once made, or make the
// new file lose what the old one had: an immutable or append-only file or
// directory, a file that is a mount point (a bind mount), a file of another
// user in a sticky directory, a group with rights of its own that the user
// cannot give a file.
std::optional<std::string> ReplaceProblem(int dir, const std::string& name, struct stat* existing);

// Gives the new file open as Fd the extended attributes of the entry Name
// of the directory open as Dir (Original names it for the system where it
// cannot be opened), its
// access control list among them (system.posix_acl_access), but for the
// security label, which the system sets. What went wrong when one cannot
// be read or given, or nothing.
std::optional<std::string> KeepAttributes(int dir, const std::string& name, const std::string& original, int fd);

}  // namespace orv::posix
