// The directory search on Windows: FindFirstFileA over every entry, with
// the attribute mask left open, so that hidden, system and read-only files
// and subdirectories take part alike. The pattern is matched here, not by
// the system, whose search also matches the short 8.3 names ("*.dfm" would
// find "Form1.dfm~" through its short name FORM1~1.DFM).

#include <filesystem>
#include <system_error>

#include "os/dir_search.h"
#include "os/windows_api.h"

namespace orv {

namespace {

// The search pattern for every entry of Directory; an empty one is the
// current directory.
std::string EveryEntryOf(const std::string& directory) {
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  return pattern + '*';
}

}  // namespace

TDirState DirStateOf(const std::string& directory, std::string& detail) {
  const std::string path = directory.empty() ? std::string(".") : directory;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
      return TDirState::Missing;
    detail = SystemErrorText(error);
    return TDirState::Unlistable;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return TDirState::NotADirectory;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(EveryEntryOf(directory).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    // Even an empty directory lists "." and "..": a failure is a refusal.
    detail = SystemErrorText(GetLastError());
    return TDirState::Unlistable;
  }
  FindClose(search);
  return TDirState::Listable;
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(EveryEntryOf(directory).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

std::vector<std::string> ListSubdirectories(const std::string& directory) {
  namespace fs = std::filesystem;
  const fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
  std::vector<std::string> names;
  for (std::string& name : ListDirectory(directory)) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(dir / name, ec))) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace orv
