#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "os/dir_search.h"

namespace orv {

TDirState DirStateOf(const std::string& directory, std::string& detail) {
  const std::string path = directory.empty() ? std::string(".") : directory;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // A part of the path that is a file (ENOTDIR) leaves nothing there either.
    if (errno == ENOENT || errno == ENOTDIR) return TDirState::Missing;
    detail = std::strerror(errno);
    return TDirState::Unlistable;
  }
  if (!S_ISDIR(st.st_mode)) return TDirState::NotADirectory;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    detail = std::strerror(errno);
    return TDirState::Unlistable;
  }
  ::closedir(dir);
  return TDirState::Listable;
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
  return names;
}

}  // namespace orv
