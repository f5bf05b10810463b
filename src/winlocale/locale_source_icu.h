#pragma once

// The locale source of the platforms without the Windows locale functions:
// the locale the environment names, its values taken from ICU's locale data
// and turned into the forms a Windows machine of that locale gives.
//
// Which locale: LC_ALL, then the category that fits the item (LC_MONETARY
// for the currency, LC_NUMERIC for the separators of numbers, LC_TIME for
// dates, times, names and the calendar), then LANG; "C", "POSIX" or nothing
// mean English, United States. The codeset of a name ("de_DE.UTF-8") is
// ignored; a modifier with keywords ("ja_JP@calendar=japanese") is passed on
// to ICU. A name that ICU cannot read ("de_DE@euro=", a language part of 12
// letters or more) stands for English, United States, as "C" does; the
// caller learns of it from UnreadableLocaleNames to warn the user. The thread's locale identifier is the one of the LC_TIME locale.
// Texts are given in the ANSI code page of the language of the LC_CTYPE
// locale (LC_ALL, LC_CTYPE, LANG): on Windows too the code page is the
// system's, apart from the user's formats. That code page decides double-byte
// support and the lead bytes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "winlocale/locale_source.h"

namespace orv {

// Looks up an environment variable; null when it is not set.
using TEnvironment = std::function<const char*(const char* name)>;

// The process's own environment (getenv).
const char* ProcessEnvironment(const char* name);

// The ICU locale name for a POSIX locale name: "de_DE.UTF-8" gives "de_DE",
// "ja_JP.UTF-8@calendar=japanese" gives "ja_JP@calendar=japanese", and "C",
// "POSIX" (with any codeset) or an empty name give "en_US".
std::string IcuLocaleName(std::string_view posixName);

// Whether ICU can read the locale name IcuName; one it cannot parse
// ("Luxembourgish_Luxembourg", "de_DE@euro=", "en_US@=y") is never used.
bool IsReadableLocaleName(const std::string& icuName);

// The ICU locale name the environment gives for a category ("LC_TIME"):
// "en_US" when the name is not readable, as for "C".
std::string EnvironmentLocaleName(const char* category, const TEnvironment& environment);

// The variables of Environment that decide a category's locale with a name
// that is not readable, each once.
std::vector<TUnreadableLocale> UnreadableLocaleNames(const TEnvironment& environment);

class TIcuLocaleSource : public TLocaleSource {
 public:
  // Reads the locales the environment names (the process's by default).
  explicit TIcuLocaleSource(TEnvironment environment = nullptr);

  std::optional<std::string> LocaleInfo(TLocaleItem item) override;
  uint32_t ThreadLocale() override { return FThreadLocale; }
  bool DbcsEnabled() override;
  std::array<bool, 256> LeadBytes() override;
  std::vector<std::string> CalendarInfo(int calendar, TCalendarItem item) override;
  // Reads the environment again.
  void UseUserDefaultLocale() override { Load(); }

  uint32_t CodePage() const { return FCodePage; }

 private:
  void Load();

  TEnvironment FEnvironment;
  std::array<std::optional<std::string>, static_cast<size_t>(TLocaleItem::Count)> FItems;
  uint32_t FThreadLocale = 0;
  uint32_t FCodePage = 1252;
  int FCalendar = kCalGregorian;
  std::vector<std::string> FEraNames;
  std::vector<std::string> FEraOffsets;
};

}  // namespace orv
