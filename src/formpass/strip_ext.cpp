/*
 * Takes the bare form name out of a path by plain text search, without looking at the disk.
 */
#include "formpass/strip_ext.h"

#include "platform/files.h"

namespace orv {

// Cuts at the first dot: "a.b.dfm" gives "a".
std::string StripExt(const std::string& name) { return name.substr(0, name.find('.')); }

std::string ExtractFileName(const std::string& fileName) {
#ifdef _WIN32
  const size_t delim = fileName.find_last_of("\\/:");
#else
  const size_t delim = fileName.rfind(kPathDelim);
#endif
  return delim == std::string::npos ? fileName : fileName.substr(delim + 1);
}

}  // namespace orv
