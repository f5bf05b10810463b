// What paths are on every platform: joining a directory and a name, and a
// name without its extension. paths_posix.cpp and paths_win32.cpp read the
// separators and the case of names.

#include "os/paths.h"

namespace orv {

namespace {
// "/" separates the parts of a path on every platform, beside kPathDelim.
bool IsSeparator(char c) { return c == kPathDelim || c == '/'; }
}  // namespace

std::string DirPrefix(const std::string& dir) {
  size_t end = dir.size();
  while (end > 0 && IsSeparator(dir[end - 1])) --end;
  // The separators it ends in stand for one, the first of them as given;
  // a text of separators alone names the root.
  if (end == dir.size()) return dir + kPathDelim;
  return dir.substr(0, end + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return DirPrefix(dir) + name;
}

std::string StripExt(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace orv
