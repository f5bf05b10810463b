/*
 * Compares two texts by the rules of the user's Windows locale, ignoring case, and by their bytes
 * if that fails.
 */
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "collation.h"

namespace orv {

int CompareText(std::string_view a, std::string_view b) {
  const int lengthA = static_cast<int>(std::min<size_t>(a.size(), INT_MAX));
  const int lengthB = static_cast<int>(std::min<size_t>(b.size(), INT_MAX));
  const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.empty() ? "" : a.data(), lengthA,
                                    b.empty() ? "" : b.data(), lengthB);
  if (result == 0) return a.compare(b);  // the call failed: fall back to the bytes
  // CompareStringA answers 1, 2 or 3; taking off CSTR_EQUAL (2) gives -1, 0 or 1.
  return result - CSTR_EQUAL;
}

}  // namespace orv
