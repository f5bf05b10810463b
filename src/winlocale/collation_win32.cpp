// The order of the property table on Windows: CompareStringA with the user's
// default locale, ignoring case.

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "winlocale/collation.h"
#include "winlocale/collation_key_maker.h"
#include "os/windows_api.h"

namespace orv {

namespace {

// The text lower-cased in the ANSI code page, as the user's locale does it.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  if (!lowered.empty()) CharLowerBuffA(lowered.data(), static_cast<DWORD>(std::min<size_t>(lowered.size(), MAXDWORD)));
  return lowered;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  const int lengthA = static_cast<int>(std::min<size_t>(a.size(), INT_MAX));
  const int lengthB = static_cast<int>(std::min<size_t>(b.size(), INT_MAX));
  const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.empty() ? "" : a.data(), lengthA,
                                    b.empty() ? "" : b.data(), lengthB);
  if (result != 0 && result != CSTR_EQUAL) return result - CSTR_EQUAL;
  // CompareStringA also finds texts equal that differ in more than case: it
  // passes over control characters and zero bytes, and it reads "ss" for
  // "\xDF". Such texts are told apart by their lower-case bytes, so that the
  // order stays total and only texts that differ in case alone are equal.
  // A failed call falls back to the same bytes.
  return Lowered(a).compare(Lowered(b));
}

std::string CollationKey(std::string_view text) {
  // The system's sort key orders as CompareStringA with the same flags and
  // ends in a zero byte, the only one in it; the lower-case bytes follow, as
  // they break the comparison's ties. An empty text is given as an empty
  // zero-ended one, which the call takes where a length of zero fails.
  const char* source = text.empty() ? "" : text.data();
  const int length = text.empty() ? -1 : static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  std::string key;
  const int size = LCMapStringA(LOCALE_USER_DEFAULT, flags, source, length, nullptr, 0);
  if (size > 0) {
    key.resize(static_cast<size_t>(size));
    const int made = LCMapStringA(LOCALE_USER_DEFAULT, flags, source, length, key.data(), size);
    key.resize(static_cast<size_t>(std::max(made, 0)));
  }
  return key + Lowered(text);
}

std::unique_ptr<TKeyMaker> KeyMakerForAnotherThread() {
  // The system reads the user's default locale on every thread alike.
  class TSystemKeys : public TKeyMaker {
   public:
    std::string Key(std::string_view text) override { return CollationKey(text); }
    std::unique_ptr<TKeyMaker> Another() const override { return std::make_unique<TSystemKeys>(); }
  };
  return std::make_unique<TSystemKeys>();
}

TCollationScope::TCollationScope() = default;
TCollationScope::~TCollationScope() = default;

}  // namespace orv
