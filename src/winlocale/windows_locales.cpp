#include "winlocale/windows_locales.h"

#include <unicode/uloc.h>

#include <string>

namespace orv {

namespace {

struct TCodePageRow {
  std::string_view Language;
  uint32_t CodePage;
};

// The ANSI code page of each language, as Windows has it: ICU gives the
// locale identifiers, but not these. Windows gives Yiddish, Pashto and
// Devanagari Sindhi no ANSI code page of their own (they are Unicode-only
// locales there): they get the 1252 of a language without an entry.
constexpr TCodePageRow kCodePages[] = {
    {"ar", 1256},  {"bg", 1251},  {"ca", 1252}, {"zh", 936},  {"cs", 1250}, {"da", 1252},  {"de", 1252}, {"el", 1253},
    {"en", 1252},  {"es", 1252},  {"fi", 1252}, {"fr", 1252}, {"he", 1255}, {"iw", 1255},  {"hu", 1250}, {"is", 1252},
    {"it", 1252},  {"ja", 932},   {"ko", 949},  {"nl", 1252}, {"nb", 1252}, {"no", 1252},  {"nn", 1252}, {"pl", 1250},
    {"pt", 1252},  {"ro", 1250},  {"ru", 1251}, {"hr", 1250}, {"sr", 1251}, {"bs", 1250},  {"sk", 1250}, {"sq", 1250},
    {"sv", 1252},  {"th", 874},   {"tr", 1254}, {"ur", 1256}, {"id", 1252}, {"uk", 1251},  {"be", 1251}, {"sl", 1250},
    {"et", 1257},  {"lv", 1257},  {"lt", 1257}, {"tg", 1251}, {"fa", 1256}, {"vi", 1258},  {"az", 1254}, {"eu", 1252},
    {"hsb", 1252}, {"dsb", 1252}, {"mk", 1251}, {"af", 1252}, {"fo", 1252}, {"ga", 1252},  {"yi", 1252}, {"ms", 1252},
    {"kk", 1251},  {"ky", 1251},  {"sw", 1252}, {"tk", 1250}, {"uz", 1254}, {"tt", 1251},  {"mn", 1251}, {"cy", 1252},
    {"gl", 1252},  {"sd", 1256},  {"ps", 1252}, {"ba", 1251}, {"ug", 1256}, {"sah", 1251},
};

// The scripts in which a language has another code page than its own.
struct TScriptCodePageRow {
  std::string_view Language;
  std::string_view Script;
  uint32_t CodePage;
};

constexpr TScriptCodePageRow kScriptCodePages[] = {
    {"zh", "Hant", 950}, {"sr", "Latn", 1250}, {"az", "Cyrl", 1251}, {"uz", "Cyrl", 1251}, {"sd", "Deva", 1252},
};

// A locale with its likely script and country filled in where it lacks them,
// as ICU knows them: de gives de_Latn_DE, zh_TW zh_Hant_TW, sr_ME sr_Latn_ME.
struct TLikelyLocale {
  std::string Name;
  std::string Language;
  std::string Script;
  std::string Country;
};

TLikelyLocale LikelyLocaleOf(std::string_view language, std::string_view script, std::string_view country) {
  std::string name(language);
  if (!script.empty()) name += "_" + std::string(script);
  if (!country.empty()) name += "_" + std::string(country);
  TLikelyLocale likely{name, std::string(language), std::string(script), std::string(country)};
  char full[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_addLikelySubtags(name.c_str(), full, sizeof full, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return likely;
  likely.Name = full;
  char part[ULOC_FULLNAME_CAPACITY] = {};
  status = U_ZERO_ERROR;
  if (likely.Script.empty() && uloc_getScript(full, part, sizeof part, &status) > 0 && U_SUCCESS(status))
    likely.Script = part;
  status = U_ZERO_ERROR;
  if (likely.Country.empty() && uloc_getCountry(full, part, sizeof part, &status) > 0 && U_SUCCESS(status))
    likely.Country = part;
  return likely;
}

// Whether Lcid names a locale (a language as one country writes it), as
// the locale of a Windows thread always does, and not a language alone: a
// neutral identifier has the sublanguage 0, or 0x1E or 0x1F for a language
// in one script.
bool IsSpecificLcid(uint32_t lcid) {
  const uint32_t sublanguage = (lcid >> 10) & 0x3F;
  return sublanguage != 0 && sublanguage < 0x1E;
}

// ICU's identifier of the locale. Its table names a script only where the
// script tells a language's locales apart (sr_Latn_RS, uz_Cyrl_UZ), so
// the language and country alone are tried next (en_IN). A locale that ICU
// knows only by its language gets the language's neutral identifier; one
// it does not know, 0.
uint32_t LcidOf(const TLikelyLocale& locale) {
  std::vector<std::string> names{locale.Name};
  if (!locale.Country.empty()) names.push_back(locale.Language + "_" + locale.Country);
  for (const std::string& name : names) {
    const uint32_t lcid = uloc_getLCID(name.c_str());
    if (IsSpecificLcid(lcid)) return lcid;
  }
  return uloc_getLCID(locale.Language.c_str());
}

uint32_t CodePageOf(std::string_view language, std::string_view script) {
  for (const TScriptCodePageRow& row : kScriptCodePages) {
    if (row.Language == language && row.Script == script) return row.CodePage;
  }
  for (const TCodePageRow& row : kCodePages) {
    if (row.Language == language) return row.CodePage;
  }
  return 1252;
}

}  // namespace

TWindowsLocale WindowsLocaleOf(std::string_view language, std::string_view script, std::string_view country) {
  const TLikelyLocale likely = LikelyLocaleOf(language, script, country);
  return {LcidOf(likely), CodePageOf(language, likely.Script)};
}

std::vector<std::string_view> WindowsLocaleLanguages() {
  std::vector<std::string_view> languages;
  for (const TCodePageRow& row : kCodePages) languages.push_back(row.Language);
  return languages;
}

}  // namespace orv
