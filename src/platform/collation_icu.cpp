/*
 * Compares 8-bit texts in the order of the locale the environment names, ignoring case. Both texts
 * are turned from the locale's ANSI code page into UTF-16, ICU's collator orders them, and case
 * folding settles what the collator finds equal. Each thread keeps its own TCollation and rebuilds
 * it when the environment's locale changes. An open TCollationScope pins that object, so that
 * comparisons on its thread skip the look at the environment.
 */
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "collation.h"

namespace orv {

namespace {

// The locale that the environment names for collation, in ICU's form
// ("de_DE" for "de_DE.UTF-8@euro"); "en_US" for C, POSIX or nothing.
std::string EnvironmentLocale() {
  const char* value = nullptr;
  // The first variable that is set and not empty wins, in this order. Clearing value after a miss
  // keeps an empty last variable from being taken.
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    value = std::getenv(name);
    if (value && *value) break;
    value = nullptr;
  }
  std::string locale = value ? value : "";
  std::string modifier;
  if (const size_t at = locale.find('@'); at != std::string::npos) {
    modifier = locale.substr(at + 1);
    locale.erase(at);
  }
  if (const size_t dot = locale.find('.'); dot != std::string::npos) locale.erase(dot);
  if (locale.empty() || locale == "C" || locale == "POSIX") return "en_US";
  // Only a modifier of the form key=value is kept: "de_DE.UTF-8@collation=phonebook" becomes
  // "de_DE@collation=phonebook", while "@euro" is dropped.
  if (modifier.find('=') != std::string::npos) locale += "@" + modifier;  // ICU keywords
  return locale;
}

// The Windows ANSI code page of a locale's language, as an ICU converter name.
const char* AnsiCodePage(const std::string& locale) {
  const std::string language = locale.substr(0, locale.find_first_of("_-@"));
  const bool latin = locale.find("Latn") != std::string::npos;
  struct TEntry {
    const char* Languages;  // space-separated
    const char* CodePage;
  };
  static const TEntry kCodePages[] = {
      {"cs hu pl ro hr sk sl sq bs hsb dsb tk", "windows-1250"},
      {"ru uk be bg mk sr kk ky tt mn ba sah tg", "windows-1251"},
      {"el", "windows-1253"},
      {"tr az uz", "windows-1254"},
      {"he yi", "windows-1255"},
      {"ar fa ur ps sd ug", "windows-1256"},
      {"et lv lt", "windows-1257"},
      {"vi", "windows-1258"},
      {"th", "windows-874"},
      {"ja", "windows-932"},
      {"ko", "windows-949"},
  };
  // Chinese is not in the table, because script or region decides: zh_TW gives windows-950, zh_CN
  // windows-936.
  if (language == "zh") {
    const bool traditional = locale.find("Hant") != std::string::npos || locale.find("_TW") != std::string::npos ||
                             locale.find("_HK") != std::string::npos || locale.find("_MO") != std::string::npos;
    return traditional ? "windows-950" : "windows-936";
  }
  // Must come before the table, which lists "sr" under the Cyrillic windows-1251.
  if (language == "sr" && latin) return "windows-1250";
  for (const TEntry& entry : kCodePages) {
    const std::string_view list = entry.Languages;
    size_t start = 0;
    // Compares whole entries, so that a language code is not found inside another or across a
    // space. For "pl" the steps are "cs" at 0, "hu" at 3 and "pl" at 6.
    while (start < list.size()) {
      size_t end = list.find(' ', start);
      if (end == std::string_view::npos) end = list.size();
      if (list.substr(start, end - start) == language) return entry.CodePage;
      start = end + 1;
    }
  }
  return "windows-1252";
}

struct TCollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};
struct TConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// A collator and a code page for one locale, kept until the environment
// names another.
class TCollation {
 public:
  // A locale ICU cannot open falls back to en_US for the order and to windows-1252 for the code
  // page. FLocale keeps the name asked for all the same, so CurrentCollation sees no change and
  // does not rebuild on every call.
  explicit TCollation(std::string locale) : FLocale(std::move(locale)) {
    UErrorCode status = U_ZERO_ERROR;
    FCollator.reset(ucol_open(FLocale.c_str(), &status));
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      FCollator.reset(ucol_open("en_US", &status));
    }
    // Secondary strength lets accents count but not case.
    if (FCollator) ucol_setStrength(FCollator.get(), UCOL_SECONDARY);
    const std::string language = FLocale.substr(0, FLocale.find_first_of("_-@"));
    FFoldOptions = (language == "tr" || language == "az") ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;

    status = U_ZERO_ERROR;
    FConverter.reset(ucnv_open(AnsiCodePage(FLocale), &status));
    if (U_FAILURE(status) || !FConverter) {
      status = U_ZERO_ERROR;
      FConverter.reset(ucnv_open("windows-1252", &status));
    }
    FSingleByte = FConverter && ucnv_getMaxCharSize(FConverter.get()) == 1;
    // With one byte per character, 256 conversions done once replace a converter call for each
    // text. A byte that fails to convert becomes U+FFFD.
    if (FSingleByte) {
      for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        UChar u[2] = {0xFFFD, 0};
        status = U_ZERO_ERROR;
        ucnv_toUChars(FConverter.get(), u, 2, &c, 1, &status);
        FTable[static_cast<size_t>(byte)] = U_SUCCESS(status) ? u[0] : 0xFFFD;
      }
    }
  }

  const std::string& Locale() const { return FLocale; }

  // Gives -1, 0 or 1. FA and FB are reused from call to call to save allocations, so one object
  // cannot serve two threads at once.
  int Compare(std::string_view a, std::string_view b) {
    ToUnicode(a, FA);
    ToUnicode(b, FB);
    const int32_t lengthA = static_cast<int32_t>(FA.size());
    const int32_t lengthB = static_cast<int32_t>(FB.size());
    if (FCollator) {
      switch (ucol_strcoll(FCollator.get(), FA.data(), lengthA, FB.data(), lengthB)) {
        case UCOL_LESS:
          return -1;
        case UCOL_GREATER:
          return 1;
        case UCOL_EQUAL:
          break;
      }
    }
    // Equal to the collator: the case-folded texts decide.
    UErrorCode status = U_ZERO_ERROR;
    const int result =
        u_strCaseCompare(FA.data(), lengthA, FB.data(), lengthB, FFoldOptions | U_COMPARE_CODE_POINT_ORDER, &status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
  }

 private:
  void ToUnicode(std::string_view text, std::vector<UChar>& out) {
    out.clear();
    if (FSingleByte || !FConverter) {
      out.reserve(text.size());
      for (const char c : text) out.push_back(FTable[static_cast<uint8_t>(c)]);
      return;
    }
    // Room for two UTF-16 units per byte and a terminator; the resize below cuts it to the length
    // really written, or to nothing on failure.
    out.resize(2 * text.size() + 1);
    ucnv_reset(FConverter.get());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(FConverter.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                    static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING ? static_cast<size_t>(n) : 0);
  }

  std::string FLocale;
  std::unique_ptr<UCollator, TCollatorCloser> FCollator;
  std::unique_ptr<UConverter, TConverterCloser> FConverter;
  uint32_t FFoldOptions = U_FOLD_CASE_DEFAULT;
  bool FSingleByte = true;
  std::array<UChar, 256> FTable{};
  std::vector<UChar> FA, FB;
};

// The collation that a TCollationScope holds on this thread, and how many
// scopes are open.
thread_local TCollation* tlsPinned = nullptr;
thread_local int tlsScopes = 0;

// Without a scope the environment is read on every call, so a change takes effect at the next
// comparison. That call may then destroy the former object, so the reference should not be kept
// outside a scope.
TCollation& CurrentCollation() {
  if (tlsPinned) return *tlsPinned;
  thread_local std::unique_ptr<TCollation> current;
  std::string locale = EnvironmentLocale();
  if (!current || current->Locale() != locale) current = std::make_unique<TCollation>(std::move(locale));
  return *current;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) { return CurrentCollation().Compare(a, b); }

TCollationScope::TCollationScope() {
  // Only the outermost scope looks up a collation; inner ones share it. While it is pinned,
  // CurrentCollation returns early and cannot replace the object that tlsPinned points to.
  if (tlsScopes++ == 0) tlsPinned = &CurrentCollation();
}

TCollationScope::~TCollationScope() {
  // The counter belongs to the thread, so a scope must end on the thread that opened it.
  if (--tlsScopes == 0) tlsPinned = nullptr;
}

}  // namespace orv
