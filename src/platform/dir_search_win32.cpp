// The directory search on Windows: FindFirstFileA over every entry, with
// the attribute mask left open, so that hidden, system and read-only files
// and subdirectories take part alike. The pattern is matched here, not by
// the system, whose search also matches the short 8.3 names ("*.dfm" would
// find "Form1.dfm~" through its short name FORM1~1.DFM).

#include "dir_search.h"
#include "windows_api.h"

namespace orv {

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  pattern += '*';

  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

}  // namespace orv
