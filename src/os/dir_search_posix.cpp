// Directory searches on POSIX systems: each directory opened by a
// descriptor (part by part where its path is longer than the system takes
// whole) and read with readdir.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "os/dir_search.h"
#include "os/files_posix.h"

namespace orv {

namespace {

using posix::TFd;

// Calls Take with the name of each entry of Directory ("." and ".." left
// out) and the directory open; nothing when it cannot be opened.
template <typename TTake>
void ForEachEntry(const std::string& directory, TTake take) {
  TFd fd = posix::OpenDirectory(directory);
  if (!fd.Valid()) return;
  DIR* dir = ::fdopendir(fd.Get());
  if (dir == nullptr) return;
  const int dirFd = fd.Release();  // closedir closes it
  while (const struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    take(name, dirFd, entry->d_type);
  }
  ::closedir(dir);
}

}  // namespace

TDirState DirStateOf(const std::string& directory, std::string& detail) {
  const std::string path = directory.empty() ? std::string(".") : directory;
  const posix::TAt at(path);
  struct stat st;
  if (!at.Valid() || ::fstatat(at.Dir(), at.Name(), &st, 0) != 0) {
    // A part of the path that is a file (ENOTDIR) leaves nothing there either.
    if (errno == ENOENT || errno == ENOTDIR) return TDirState::Missing;
    detail = std::strerror(errno);
    return TDirState::Unlistable;
  }
  if (!S_ISDIR(st.st_mode)) return TDirState::NotADirectory;
  TFd fd = posix::OpenDirectory(path);
  DIR* dir = fd.Valid() ? ::fdopendir(fd.Get()) : nullptr;
  if (dir == nullptr) {
    detail = std::strerror(errno);
    return TDirState::Unlistable;
  }
  fd.Release();
  ::closedir(dir);
  return TDirState::Listable;
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  ForEachEntry(directory, [&](const char* name, int, unsigned char) { names.emplace_back(name); });
  return names;
}

std::vector<std::string> ListSubdirectories(const std::string& directory) {
  std::vector<std::string> names;
  ForEachEntry(directory, [&](const char* name, int dir, unsigned char type) {
    struct stat st;
    // A file system that does not tell the kind in the entry is asked.
    const bool isDirectory = type != DT_UNKNOWN
                                 ? type == DT_DIR
                                 : ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    if (isDirectory) names.emplace_back(name);
  });
  return names;
}

}  // namespace orv
