#include "os/dir_search.h"

#include <algorithm>

#include "base/text.h"

namespace orv {

namespace {

// Orders names as the search yields them: without regard to case first,
// then byte for byte, so that two names differing only in case keep one order.
bool NameLess(const std::string& a, const std::string& b) {
  const auto folded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
  if (folded) return true;
  const auto reversed = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                     [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
  return !reversed && a < b;
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  // Greedy matching with one point of return: the position after the last
  // "*" seen and the name position it was tried against.
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> FindEntries(const std::string& directory, std::string_view pattern) {
  std::vector<std::string> names;
  for (std::string& name : ListDirectory(directory)) {
    if (MatchesWildcard(name, pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

std::vector<std::string> FindSubdirectories(const std::string& directory) {
  std::vector<std::string> names = ListSubdirectories(directory);
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

}  // namespace orv
