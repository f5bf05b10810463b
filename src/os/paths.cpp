// What paths are on every platform: joining a directory and a name, and a
// name without its extension. paths_posix.cpp and paths_win32.cpp read the
// separators and the case of names.

#include "os/paths.h"

namespace orv {

std::string DirPrefix(const std::string& dir) { return dir + kPathDelim; }

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == kPathDelim || dir.back() == '/') return dir + name;
  return DirPrefix(dir) + name;
}

std::string StripExt(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace orv
