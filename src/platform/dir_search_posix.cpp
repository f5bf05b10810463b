/*
 * Lists the bare names in a directory, in no set order; the iterator itself leaves out "." and
 * "..".
 */
#include <filesystem>
#include <system_error>

#include "dir_search.h"

namespace orv {

std::vector<std::string> ListDirectory(const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
  fs::directory_iterator it(dir, ec);
  // An error ends the loop without throwing, and the names found so far are returned.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(it->path().filename().string());
  return names;
}

}  // namespace orv
