// The settings the machine's locale gives, for locales named by the
// environment and served from ICU's data: what a Windows machine of each
// locale shows, in that machine's code page.

#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "winlocale/format_settings.h"
#include "winlocale/locale_source.h"

namespace orv {
namespace {

// Sets the locale variables of the environment for one test and puts back
// what was there before.
class TLocaleEnvironment {
 public:
  explicit TLocaleEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      if (old != nullptr) FSaved[name] = old;
      auto it = values.find(name);
      if (it != values.end()) {
        setenv(name, it->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  ~TLocaleEnvironment() {
    for (const char* name : kNames) {
      auto it = FSaved.find(name);
      if (it != FSaved.end()) {
        setenv(name, it->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  TLocaleEnvironment(const TLocaleEnvironment&) = delete;
  TLocaleEnvironment& operator=(const TLocaleEnvironment&) = delete;

 private:
  static constexpr const char* kNames[] = {"LC_ALL",      "LC_CTYPE",   "LC_NUMERIC", "LC_TIME",
                                           "LC_MONETARY", "LC_COLLATE", "LANG"};
  std::map<std::string, std::string> FSaved;
};

TFormatSettings SettingsOf(const std::map<std::string, std::string>& environment) {
  TLocaleEnvironment scope(environment);
  return BuildFormatSettings(*CreatePlatformLocaleSource());
}

std::array<std::string, 12> Numbered(const std::string& suffix) {
  std::array<std::string, 12> names;
  for (size_t i = 0; i < names.size(); ++i) names[i] = std::to_string(i + 1) + suffix;
  return names;
}

TEST(LocaleFormatSettingsTest, WhatAWindowsMachineOfTheLocaleShows) {
  const std::string kJapaneseMonth = "\x8C\x8E";  // 月 in code page 932
  struct Case {
    const char* lang;
    std::array<std::string, 12> longMonths;
    std::array<std::string, 7> longDays;
    char thousandSep, decimalSep, dateSep, timeSep;
    const char* shortTime;  // the clock: 12- or 24-hour, leading zero, marker
    const char* shortDate;  // the order of day, month and year
    const char* longDate;
    uint16_t primaryLanguage;
    bool dbcs;
  } cases[] = {
      {"en_US.UTF-8",
       {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
        "December"},
       {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
       ',',
       '.',
       '/',
       ':',
       "h:mm AMPM",
       "M/d/yyyy",
       "dddd, MMMM d, yyyy",
       9,
       false},
      {"de_DE.UTF-8",
       {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
        "Dezember"},
       {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
       '.',
       ',',
       '.',
       ':',
       "hh:mm",
       "dd.MM.yyyy",
       "dddd, d. MMMM yyyy",
       7,
       false},
      {"fr_FR.UTF-8",
       {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xFBt", "septembre", "octobre",
        "novembre",
        "d\xE9"
        "cembre"},
       {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
       '\xA0',
       ',',
       '/',
       ':',
       "hh:mm",
       "dd/MM/yyyy",
       "dddd d MMMM yyyy",
       12,
       false},
      {"ja_JP.UTF-8",
       Numbered(kJapaneseMonth),
       {"\x93\xFA\x97\x6A\x93\xFA", "\x8C\x8E\x97\x6A\x93\xFA", "\x89\xCE\x97\x6A\x93\xFA", "\x90\x85\x97\x6A\x93\xFA",
        "\x96\xD8\x97\x6A\x93\xFA", "\x8B\xE0\x97\x6A\x93\xFA", "\x93\x79\x97\x6A\x93\xFA"},
       ',',
       '.',
       '/',
       ':',
       "h:mm",
       "yyyy/MM/dd",
       "yyyy\x94N"
       "M\x8C\x8E"
       "d\x93\xFA"
       "dddd",
       17,
       true},
      {"ru_RU.UTF-8",
       {"\xDF\xED\xE2\xE0\xF0\xFC", "\xD4\xE5\xE2\xF0\xE0\xEB\xFC", "\xCC\xE0\xF0\xF2", "\xC0\xEF\xF0\xE5\xEB\xFC",
        "\xCC\xE0\xE9", "\xC8\xFE\xED\xFC", "\xC8\xFE\xEB\xFC", "\xC0\xE2\xE3\xF3\xF1\xF2",
        "\xD1\xE5\xED\xF2\xFF\xE1\xF0\xFC", "\xCE\xEA\xF2\xFF\xE1\xF0\xFC", "\xCD\xEE\xFF\xE1\xF0\xFC",
        "\xC4\xE5\xEA\xE0\xE1\xF0\xFC"},
       {"\xE2\xEE\xF1\xEA\xF0\xE5\xF1\xE5\xED\xFC\xE5", "\xEF\xEE\xED\xE5\xE4\xE5\xEB\xFC\xED\xE8\xEA",
        "\xE2\xF2\xEE\xF0\xED\xE8\xEA", "\xF1\xF0\xE5\xE4\xE0", "\xF7\xE5\xF2\xE2\xE5\xF0\xE3",
        "\xEF\xFF\xF2\xED\xE8\xF6\xE0", "\xF1\xF3\xE1\xE1\xEE\xF2\xE0"},
       '\xA0',
       ',',
       '.',
       ':',
       "hh:mm",
       "dd.MM.yyyy",
       "dddd, d MMMM yyyy\xA0\xE3.",
       25,
       false},
  };
  for (const Case& c : cases) {
    const TFormatSettings s = SettingsOf({{"LANG", c.lang}});
    EXPECT_EQ(s.LongMonthNames, c.longMonths) << c.lang;
    EXPECT_EQ(s.LongDayNames, c.longDays) << c.lang;
    EXPECT_EQ(s.ThousandSep, c.thousandSep) << c.lang;
    EXPECT_EQ(s.DecimalSep, c.decimalSep) << c.lang;
    EXPECT_EQ(s.DateSep, c.dateSep) << c.lang;
    EXPECT_EQ(s.TimeSep, c.timeSep) << c.lang;
    EXPECT_EQ(s.ShortTimeFormat, c.shortTime) << c.lang;
    EXPECT_EQ(s.ShortDateFormat, c.shortDate) << c.lang;
    EXPECT_EQ(s.LongDateFormat, c.longDate) << c.lang;
    EXPECT_EQ(s.PrimaryLanguage, c.primaryLanguage) << c.lang;
    EXPECT_EQ(s.LeadBytes[0x81], c.dbcs) << c.lang;
    EXPECT_EQ(s.EraNames, (std::array<std::string, 7>{})) << c.lang;
  }
}

TEST(LocaleFormatSettingsTest, AbbreviationsWhereWindowsAndTheLocaleDataAgree) {
  const TFormatSettings en = SettingsOf({{"LANG", "en_US.UTF-8"}});
  EXPECT_EQ(en.ShortMonthNames, (std::array<std::string, 12>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
                                                             "Sep", "Oct", "Nov", "Dec"}));
  EXPECT_EQ(en.ShortDayNames, (std::array<std::string, 7>{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
  const TFormatSettings de = SettingsOf({{"LANG", "de_DE.UTF-8"}});
  EXPECT_EQ(de.ShortMonthNames, (std::array<std::string, 12>{"Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun", "Jul", "Aug",
                                                             "Sep", "Okt", "Nov", "Dez"}));
  EXPECT_EQ(de.ShortDayNames, (std::array<std::string, 7>{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"}));
  EXPECT_EQ(de.CurrencySymbol, "\x80");
  EXPECT_EQ(de.CurrencyFormat, 3);
  EXPECT_EQ(de.NegCurrencyFormat, 8);
  EXPECT_EQ(de.CurrencyDigits, 2);
  const TFormatSettings ru = SettingsOf({{"LANG", "ru_RU.UTF-8"}});
  EXPECT_EQ(ru.ShortDayNames[0], "\xC2\xF1");  // Вс
  EXPECT_EQ(ru.ShortDayNames[1], "\xCF\xED");  // Пн
}

TEST(LocaleFormatSettingsTest, TheJapaneseEraCalendar) {
  const TFormatSettings s = SettingsOf({{"LANG", "ja_JP.UTF-8@calendar=japanese"}});
  EXPECT_EQ(s.EraNames, (std::array<std::string, 7>{"\x97\xDF\x98\x61", "\x95\xBD\x90\xAC", "\x8F\xBA\x98\x61",
                                                    "\x91\xE5\x90\xB3", "\x96\xBE\x8E\xA1", "", ""}));
  EXPECT_EQ(s.EraYearOffsets, (std::array<int32_t, 7>{2019, 1989, 1926, 1912, 1868, 0, 0}));
  EXPECT_EQ(s.ShortDateFormat, "ggge/M/d");
}

TEST(LocaleFormatSettingsTest, TheCLocaleIsEnglishUnitedStates) {
  for (const char* name : {"C", "C.UTF-8", "POSIX"}) {
    const TFormatSettings s = SettingsOf({{"LC_ALL", name}, {"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(s.LongMonthNames[0], "January") << name;
    EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy") << name;
    EXPECT_EQ(s.CurrencySymbol, "$") << name;
  }
  const TFormatSettings none = SettingsOf({});
  EXPECT_EQ(none.LongDayNames[0], "Sunday");
}

TEST(LocaleFormatSettingsTest, TheProgramWideSettingsCanBeReadAgain) {
  const TFormatSettings saved = FormatSettings();
  {
    TLocaleEnvironment scope(std::map<std::string, std::string>{{"LANG", "de_DE.UTF-8"}});
    SetFormatSettings(BuildFormatSettings(*CreatePlatformLocaleSource()));
    EXPECT_EQ(FormatSettings().LongMonthNames[2], "M\xE4rz");
  }
  {
    TLocaleEnvironment scope(std::map<std::string, std::string>{{"LANG", "fr_FR.UTF-8"}});
    RefreshFormatSettings();  // names stay as they were at start-up
    EXPECT_EQ(FormatSettings().LongMonthNames[2], "M\xE4rz");
    EXPECT_EQ(FormatSettings().ShortDateFormat, "dd/MM/yyyy");
  }
  SetFormatSettings(saved);
}

}  // namespace
}  // namespace orv

#endif
