#pragma once

// What Windows calls a locale: its identifier (LCID: primary language in the
// low 10 bits, sublanguage in the 6 bits above) and the ANSI code page its
// language is written in. For the platforms that name locales by language,
// script and country instead: the identifier is ICU's (uloc_getLCID), the
// code page this table's.

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv {

struct TWindowsLocale {
  uint32_t Lcid = 0;             // 0 for a language ICU knows no identifier of
  uint32_t AnsiCodePage = 1252;  // 1252 for a language without an entry
};

// language: ISO 639 code ("de"); script: ISO 15924 code or empty ("Latn");
// country: ISO 3166 code or empty ("AT"). A locale without a script or a
// country takes its likely ones (de: Germany; sr_ME: Latin), since a
// Windows locale is always a language in one country: the identifier names
// a language alone (de: 0x0007) only where ICU knows nothing more specific.
TWindowsLocale WindowsLocaleOf(std::string_view language, std::string_view script, std::string_view country);

// The languages WindowsLocaleOf knows (ISO 639 codes), in the table's order.
std::vector<std::string_view> WindowsLocaleLanguages();

}  // namespace orv
