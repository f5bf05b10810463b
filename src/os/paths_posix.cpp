// Paths on POSIX systems: "/" separates the parts, and case tells file names
// apart.

#include "os/paths.h"

namespace orv {

std::string ExtractFileName(const std::string& fileName) {
  const size_t delim = fileName.rfind('/');
  return delim == std::string::npos ? fileName : fileName.substr(delim + 1);
}

bool HasDirectoryPart(std::string_view name) { return name.find('/') != std::string_view::npos; }

std::string FoldFileNameCase(std::string name) { return name; }

}  // namespace orv
