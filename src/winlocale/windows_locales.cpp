#include "winlocale/windows_locales.h"

namespace orv {

namespace {

struct TLanguageRow {
  std::string_view Language;
  uint16_t Primary;
  uint32_t CodePage;
};

// Primary language identifiers and ANSI code pages, as Windows has them.
// Windows gives Yiddish, Pashto and Devanagari Sindhi no ANSI code page of
// their own (they are Unicode-only locales there): they get the 1252 of a
// language without an entry.
constexpr TLanguageRow kLanguages[] = {
    {"ar", 0x01, 1256}, {"bg", 0x02, 1251}, {"ca", 0x03, 1252}, {"zh", 0x04, 936},   {"cs", 0x05, 1250},
    {"da", 0x06, 1252}, {"de", 0x07, 1252}, {"el", 0x08, 1253}, {"en", 0x09, 1252},  {"es", 0x0A, 1252},
    {"fi", 0x0B, 1252}, {"fr", 0x0C, 1252}, {"he", 0x0D, 1255}, {"iw", 0x0D, 1255},  {"hu", 0x0E, 1250},
    {"is", 0x0F, 1252}, {"it", 0x10, 1252}, {"ja", 0x11, 932},  {"ko", 0x12, 949},   {"nl", 0x13, 1252},
    {"nb", 0x14, 1252}, {"no", 0x14, 1252}, {"nn", 0x14, 1252}, {"pl", 0x15, 1250},  {"pt", 0x16, 1252},
    {"ro", 0x18, 1250}, {"ru", 0x19, 1251}, {"hr", 0x1A, 1250}, {"sr", 0x1A, 1251},  {"bs", 0x1A, 1250},
    {"sk", 0x1B, 1250}, {"sq", 0x1C, 1250}, {"sv", 0x1D, 1252}, {"th", 0x1E, 874},   {"tr", 0x1F, 1254},
    {"ur", 0x20, 1256}, {"id", 0x21, 1252}, {"uk", 0x22, 1251}, {"be", 0x23, 1251},  {"sl", 0x24, 1250},
    {"et", 0x25, 1257}, {"lv", 0x26, 1257}, {"lt", 0x27, 1257}, {"tg", 0x28, 1251},  {"fa", 0x29, 1256},
    {"vi", 0x2A, 1258}, {"az", 0x2C, 1254}, {"eu", 0x2D, 1252}, {"hsb", 0x2E, 1252}, {"dsb", 0x2E, 1252},
    {"mk", 0x2F, 1251}, {"af", 0x36, 1252}, {"fo", 0x38, 1252}, {"ga", 0x3C, 1252},  {"yi", 0x3D, 1252},
    {"ms", 0x3E, 1252}, {"kk", 0x3F, 1251}, {"ky", 0x40, 1251}, {"sw", 0x41, 1252},  {"tk", 0x42, 1250},
    {"uz", 0x43, 1254}, {"tt", 0x44, 1251}, {"mn", 0x50, 1251}, {"cy", 0x52, 1252},  {"gl", 0x56, 1252},
    {"sd", 0x59, 1256}, {"ps", 0x63, 1252}, {"ba", 0x6D, 1251}, {"ug", 0x80, 1256},  {"sah", 0x85, 1251},
};

struct TSublanguageRow {
  std::string_view Language;
  std::string_view Country;
  uint16_t Sublanguage;
};

// Sublanguages other than the default (1) of the primary language.
constexpr TSublanguageRow kSublanguages[] = {
    {"ar", "IQ", 2}, {"ar", "EG", 3}, {"de", "CH", 2},  {"de", "AT", 3},  {"de", "LU", 4}, {"de", "LI", 5},
    {"en", "GB", 2}, {"en", "AU", 3}, {"en", "CA", 4},  {"en", "NZ", 5},  {"en", "IE", 6}, {"en", "ZA", 7},
    {"es", "ES", 3}, {"es", "MX", 2}, {"es", "AR", 11}, {"fr", "BE", 2},  {"fr", "CA", 3}, {"fr", "CH", 4},
    {"fr", "LU", 5}, {"it", "CH", 2}, {"nl", "BE", 2},  {"pt", "PT", 2},  {"sv", "FI", 2}, {"zh", "CN", 2},
    {"zh", "HK", 3}, {"zh", "SG", 4}, {"zh", "MO", 5},  {"nn", "", 2},    {"nn", "NO", 2}, {"bs", "", 5},
    {"bs", "BA", 5}, {"ms", "BN", 2}, {"dsb", "", 2},   {"dsb", "DE", 2},
};

bool IsTraditionalChinese(std::string_view script, std::string_view country) {
  return script == "Hant" || (script.empty() && (country == "TW" || country == "HK" || country == "MO"));
}

bool IsDevanagariSindhi(std::string_view script, std::string_view country) {
  return script == "Deva" || (script.empty() && country == "IN");
}

uint16_t SublanguageOf(std::string_view language, std::string_view script, std::string_view country) {
  if (language == "sr") return script == "Latn" ? 2 : 3;  // Latin 0x081A, Cyrillic 0x0C1A
  if ((language == "az" || language == "uz") && script == "Cyrl") return 2;
  if (language == "sd") return IsDevanagariSindhi(script, country) ? 1 : 2;  // India 0x0459, Pakistan 0x0859
  for (const TSublanguageRow& row : kSublanguages) {
    if (row.Language == language && row.Country == country) return row.Sublanguage;
  }
  if (language == "zh") return IsTraditionalChinese(script, country) ? 1 : 2;  // Taiwan 0x0404, PRC 0x0804
  return 1;
}

uint32_t CodePageOf(const TLanguageRow& row, std::string_view script, std::string_view country) {
  if (row.Language == "zh") return IsTraditionalChinese(script, country) ? 950 : 936;
  if (row.Language == "sr" && script == "Latn") return 1250;
  if ((row.Language == "az" || row.Language == "uz") && script == "Cyrl") return 1251;
  if (row.Language == "sd" && IsDevanagariSindhi(script, country)) return 1252;
  return row.CodePage;
}

}  // namespace

TWindowsLocale WindowsLocaleOf(std::string_view language, std::string_view script, std::string_view country) {
  TWindowsLocale result;
  for (const TLanguageRow& row : kLanguages) {
    if (row.Language != language) continue;
    const uint16_t sub = SublanguageOf(language, script, country);
    result.Lcid = static_cast<uint32_t>(sub) << 10 | row.Primary;
    result.AnsiCodePage = CodePageOf(row, script, country);
    break;
  }
  return result;
}

std::vector<std::string_view> WindowsLocaleLanguages() {
  std::vector<std::string_view> languages;
  for (const TLanguageRow& row : kLanguages) languages.push_back(row.Language);
  return languages;
}

}  // namespace orv
