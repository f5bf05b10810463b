// Paths on Windows: "\" and "/" separate the parts, a drive ends in ":", and
// file names that differ only in case name one file.

#include <algorithm>

#include "os/paths.h"
#include "os/windows_api.h"

namespace orv {

std::string ExtractFileName(const std::string& fileName) {
  const size_t delim = fileName.find_last_of("\\/:");
  return delim == std::string::npos ? fileName : fileName.substr(delim + 1);
}

bool HasDirectoryPart(std::string_view name) { return name.find_first_of("\\:") != std::string_view::npos; }

std::string FoldFileNameCase(std::string name) {
  if (!name.empty()) CharLowerBuffA(name.data(), static_cast<DWORD>(std::min<size_t>(name.size(), MAXDWORD)));
  return name;
}

}  // namespace orv
