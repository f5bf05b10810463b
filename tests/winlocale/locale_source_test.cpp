/*
 * Tests how locale settings turn into the strings and numeric codes Windows uses. The enum layout
 * is checked on every platform, the rest only where the ICU source stands in for Windows. There a
 * locale name is picked per category from environment variables, rewritten for ICU and used to
 * look up dates, numbers, currency and eras, and the resulting text is converted to the code page
 * that LC_CTYPE selects. The lower tests check the helpers for those steps one by one, the later
 * ones the whole source built on them. They pass in their own environment, except for the last,
 * which changes LC_ALL of the process and puts it back.
 */
#include "winlocale/locale_source.h"

#include <gtest/gtest.h>

#include <map>

#include "winlocale/code_page.h"

#ifndef _WIN32
#include <cstdlib>

#include "winlocale/locale_source_icu.h"
#include "winlocale/windows_locales.h"
#endif

namespace orv {
namespace {

// The name items are numbered from 1 and must lie in the enum without gaps: 12 short months, 12
// months, 7 short days, 7 days, then Count. Each check takes the last item of a block and expects
// the next block right after it, so an item inserted between or behind them fails here.
TEST(LocaleItemTest, NameItemsCountFromTheFirst) {
  EXPECT_EQ(AbbrevMonthNameItem(1), TLocaleItem::SAbbrevMonthName1);
  EXPECT_EQ(static_cast<int>(AbbrevMonthNameItem(12)) + 1, static_cast<int>(TLocaleItem::SMonthName1));
  EXPECT_EQ(static_cast<int>(MonthNameItem(12)) + 1, static_cast<int>(TLocaleItem::SAbbrevDayName1));
  EXPECT_EQ(static_cast<int>(AbbrevDayNameItem(7)) + 1, static_cast<int>(TLocaleItem::SDayName1));
  EXPECT_EQ(static_cast<int>(DayNameItem(7)) + 1, static_cast<int>(TLocaleItem::Count));
}

#ifndef _WIN32

// The identifier is ICU's, the code page the table's. A locale without a
// country or script takes its likely one (de: Germany, zh_HK: Traditional,
// sr_ME: Latin). The last rows are those where the country or the script
// picks the identifier, not the language alone.
TEST(WindowsLocalesTest, IdentifierAndCodePageOfALocale) {
  // An identifier holds the language in its low 10 bits and the sublanguage above them: 0x0C07 is
  // 3 * 0x400 + 0x07, German with sublanguage 3, Austria. The unknown pair xx, YY gives identifier
  // 0 but still code page 1252.
  struct Case {
    const char* language;
    const char* script;
    const char* country;
    uint32_t lcid;
    uint32_t codePage;
  } cases[] = {
      {"en", "", "US", 0x0409, 1252},
      {"en", "", "GB", 0x0809, 1252},
      {"de", "", "DE", 0x0407, 1252},
      {"de", "", "AT", 0x0C07, 1252},
      {"de", "", "", 0x0407, 1252},
      {"fr", "", "FR", 0x040C, 1252},
      {"fr", "", "CA", 0x0C0C, 1252},
      {"ru", "", "RU", 0x0419, 1251},
      {"uk", "", "UA", 0x0422, 1251},
      {"pl", "", "PL", 0x0415, 1250},
      {"cs", "", "CZ", 0x0405, 1250},
      {"el", "", "GR", 0x0408, 1253},
      {"tr", "", "TR", 0x041F, 1254},
      {"he", "", "IL", 0x040D, 1255},
      {"ar", "", "SA", 0x0401, 1256},
      {"lt", "", "LT", 0x0427, 1257},
      {"vi", "", "VN", 0x042A, 1258},
      {"th", "", "TH", 0x041E, 874},
      {"ja", "", "JP", 0x0411, 932},
      {"ko", "", "KR", 0x0412, 949},
      {"zh", "", "CN", 0x0804, 936},
      {"zh", "Hans", "", 0x0804, 936},
      {"zh", "", "TW", 0x0404, 950},
      {"zh", "Hant", "HK", 0x0C04, 950},
      {"zh", "Hant", "", 0x0404, 950},
      {"zh", "", "HK", 0x0C04, 950},
      {"zh", "", "SG", 0x1004, 936},
      {"es", "", "ES", 0x0C0A, 1252},
      {"pt", "", "BR", 0x0416, 1252},
      {"pt", "", "PT", 0x0816, 1252},
      {"hsb", "", "DE", 0x042E, 1252},
      {"dsb", "", "DE", 0x082E, 1252},
      {"tk", "", "TM", 0x0442, 1250},
      {"ba", "", "RU", 0x046D, 1251},
      {"sah", "", "RU", 0x0485, 1251},
      {"tg", "Cyrl", "TJ", 0x0428, 1251},
      {"ug", "", "CN", 0x0480, 1256},
      {"sd", "", "PK", 0x0859, 1256},
      {"sd", "Deva", "IN", 0x0459, 1252},
      {"sd", "", "IN", 0x0459, 1252},
      {"ps", "", "AF", 0x0463, 1252},
      {"yi", "", "", 0x043D, 1252},
      {"az", "Cyrl", "AZ", 0x082C, 1251},
      {"uz", "", "UZ", 0x0443, 1254},
      {"nn", "", "NO", 0x0814, 1252},
      {"xx", "", "YY", 0, 1252},
      // The country or the script decides.
      {"sr", "Latn", "RS", 0x241A, 1250},
      {"sr", "", "RS", 0x281A, 1251},
      {"sr", "", "ME", 0x2C1A, 1250},
      {"es", "", "CO", 0x240A, 1252},
      {"en", "", "IN", 0x4009, 1252},
      {"hi", "", "IN", 0x0439, 1252},
  };
  for (const Case& c : cases) {
    const TWindowsLocale locale = WindowsLocaleOf(c.language, c.script, c.country);
    // An empty script leaves two underscores in the message, as in en__US.
    EXPECT_EQ(locale.Lcid, c.lcid) << c.language << "_" << c.script << "_" << c.country;
    EXPECT_EQ(locale.AnsiCodePage, c.codePage) << c.language << "_" << c.script << "_" << c.country;
  }
}

TEST(CodePageTest, TextInTheWindowsCodePage) {
  // One character that cannot be converted gives one question mark, whatever its length in UTF-8:
  // the four bytes of U+1F600 become a single one, as does the stray byte 0xFF. The narrow
  // no-break space is an exception and becomes the ordinary one, 0xA0. Some literals are split
  // because a hex escape takes in every hex digit that follows: the b after \xFF would become part
  // of the number.
  struct Case {
    const char* name;
    const char* utf8;
    uint32_t codePage;
    std::string expected;
  } cases[] = {
      {"ASCII", "Jan", 1252, "Jan"},
      {"Western", "M\u00e4rz", 1252, "M\xE4rz"},
      {"euro sign", "\u20ac", 1252, "\x80"},
      {"Central European", "pa\u017a", 1250, "pa\x9F"},
      {"Cyrillic", "\u042f\u043d\u0432", 1251, "\xDF\xED\xE2"},
      {"Greek", "\u0399\u03b1\u03bd", 1253, "\xC9\xE1\xED"},
      {"Japanese", "\u660e\u6cbb", 932, "\x96\xBE\x8E\xA1"},
      {"Japanese trail byte g", "\u30c8", 932, "\x83g"},
      {"Korean", "\uc6d4", 949, "\xBF\xF9"},
      {"Simplified Chinese", "\u5468", 936, "\xD6\xDC"},
      {"Traditional Chinese", "\u6708", 950, "\xA4\xEB"},
      {"not in the code page", "\u20bd", 1251, "?"},
      {"Japanese in a Western code page", "\u65e5\u672c", 1252, "??"},
      {"outside the BMP", "\U0001F600", 932, "?"},
      {"not UTF-8",
       "a\xFF"
       "b",
       1252, "a?b"},
      {"narrow no-break space", "1\u202f000", 1252,
       "1\xA0"
       "000"},
      {"unknown code page is 1252", "\u00e9", 12345, "\xE9"},
      {"empty", "", 932, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.expected) << c.name;
}

// A lead byte starts a two-byte character. The second byte may be an ASCII letter, as in 0x83
// 0x67, where 0x67 is also g, so text in these code pages cannot be scanned byte by byte without
// this table.
TEST(CodePageTest, LeadBytesOfTheDoubleByteCodePages) {
  struct Case {
    uint32_t codePage;
    bool doubleByte;
    // Both ends of a range are included. Code page 932 has two, since 0xA1 to 0xDF between them
    // are single-byte katakana.
    std::vector<std::pair<int, int>> ranges;
  } cases[] = {
      {932, true, {{0x81, 0x9F}, {0xE0, 0xFC}}},
      {936, true, {{0x81, 0xFE}}},
      {949, true, {{0x81, 0xFE}}},
      {950, true, {{0x81, 0xFE}}},
      {1252, false, {}},
      {1251, false, {}},
      {874, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDoubleByteCodePage(c.codePage), c.doubleByte) << c.codePage;
    std::array<bool, 256> expected{};
    for (const auto& [first, last] : c.ranges) {
      for (int b = first; b <= last; ++b) expected[static_cast<size_t>(b)] = true;
    }
    // The whole table is compared, so a byte wrongly marked outside the ranges fails as well as
    // one left out.
    EXPECT_EQ(CodePageLeadBytes(c.codePage), expected) << c.codePage;
  }
}

// The codeset after the dot is dropped even when a modifier follows it. A modifier stays only if
// it has the form of a keyword with a value: @euro goes, @calendar=japanese is kept. C, POSIX and
// the empty name all become en_US.
TEST(IcuLocaleSourceTest, LocaleNamesFromPosixNames) {
  struct Case {
    const char* posix;
    const char* icu;
  } cases[] = {
      {"de_DE.UTF-8", "de_DE"},
      {"de_DE", "de_DE"},
      {"de_DE@euro", "de_DE"},
      {"de_DE.ISO-8859-15@euro", "de_DE"},
      {"ja_JP.UTF-8@calendar=japanese", "ja_JP@calendar=japanese"},
      {"ja_JP@calendar=japanese", "ja_JP@calendar=japanese"},
      {"fr", "fr"},
      {"C", "en_US"},
      {"C.UTF-8", "en_US"},
      {"POSIX", "en_US"},
      {"", "en_US"},
  };
  for (const Case& c : cases) EXPECT_EQ(IcuLocaleName(c.posix), c.icu) << c.posix;
}

// An environment of the test's own.
TEnvironment Environment(std::map<std::string, std::string> variables) {
  // The map moves into the lambda, which owns it from then on. The pointers it hands out point
  // into that map, so they must not be used after the callable is gone.
  return [variables = std::move(variables)](const char* name) -> const char* {
    auto it = variables.find(name);
    // As with getenv, a variable that is not set gives null, while one set to nothing gives an
    // empty string. The tests below need both cases.
    return it == variables.end() ? nullptr : it->second.c_str();
  };
}

// LC_ALL comes first, then the variable of the category, then LANG, and the first one that is not
// empty decides. With LANG German and LC_TIME French, dates are French, but numbers find no
// LC_NUMERIC and fall through to German. C counts as a value and ends the search, so
// LC_ALL=C.UTF-8 hides a German LANG.
TEST(IcuLocaleSourceTest, TheEnvironmentNamesTheLocaleOfEachCategory) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* time;
    const char* numeric;
  } cases[] = {
      {"nothing set", {}, "en_US", "en_US"},
      {"LANG", {{"LANG", "de_DE.UTF-8"}}, "de_DE", "de_DE"},
      {"category over LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "fr_FR.UTF-8"}}, "fr_FR", "de_DE"},
      {"LC_ALL over everything",
       {{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "fr_FR.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}},
       "ru_RU",
       "ru_RU"},
      {"empty values do not count", {{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", "ja_JP.UTF-8"}}, "ja_JP", "ja_JP"},
      {"C means English, United States", {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en_US", "en_US"},
      {"POSIX category", {{"LC_NUMERIC", "POSIX"}, {"LANG", "de_DE"}}, "de_DE", "en_US"},
  };
  for (const Case& c : cases) {
    const TEnvironment environment = Environment(c.environment);
    EXPECT_EQ(EnvironmentLocaleName("LC_TIME", environment), c.time) << c.name;
    EXPECT_EQ(EnvironmentLocaleName("LC_NUMERIC", environment), c.numeric) << c.name;
  }
}

// Names that ICU cannot read reached its date formats, which crashed on
// them; they stand for English, United States now, and are told apart for
// a warning.
TEST(IcuLocaleSourceTest, UnreadableNamesGiveTheSettingsOfEnglishUnitedStates) {
  const char* const names[] = {
      "Luxembourgish_Luxembourg.1252",  // a Windows name
      "de_DE@euro=",                    // a keyword without a value
      "abcdefghijkl_DE",                // a language part of 12 letters
      "en_US@calendar=",
      "en_US@=y",  // a value without a keyword
  };
  // The reference for the comparisons below: C stands for en_US in every category.
  TIcuLocaleSource english(Environment({{"LC_ALL", "C"}}));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsReadableLocaleName(IcuLocaleName(name)));
    // Each of the three can decide LC_TIME when it is the only variable set. If that is LC_TIME
    // itself, the number and currency items have no variable at all and take the en_US default, so
    // the same comparison holds for them.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
      const TEnvironment environment = Environment({{variable, name}});
      // IcuLocaleName only rewrites the name and lets an unreadable one through; the replacement
      // by en_US happens at this level.
      EXPECT_EQ(EnvironmentLocaleName("LC_TIME", environment), "en_US");
      // The report carries the variable and its value as it was set, not the rewritten name.
      EXPECT_EQ(UnreadableLocaleNames(environment), (std::vector<TUnreadableLocale>{{variable, name}}));
      TIcuLocaleSource source(environment);
      for (const TLocaleItem item : {TLocaleItem::SShortDate, TLocaleItem::SLongDate, TLocaleItem::STime,
                                     TLocaleItem::SDecimal, TLocaleItem::SCurrency, MonthNameItem(3)})
        EXPECT_EQ(source.LocaleInfo(item), english.LocaleInfo(item)) << static_cast<int>(item);
      EXPECT_EQ(source.CodePage(), 1252u);
    }
  }
  // A readable name decides; an unreadable one that it overrides is no matter.
  EXPECT_TRUE(UnreadableLocaleNames(Environment({{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "en_US@=y"}})).empty());
  // A keyword with a value is readable, so it causes no report.
  EXPECT_TRUE(UnreadableLocaleNames(Environment({{"LANG", "ja_JP.UTF-8@calendar=japanese"}})).empty());
  // Each variable once, however many categories it decides.
  EXPECT_EQ(UnreadableLocaleNames(Environment({{"LANG", "de_DE@euro="}, {"LC_TIME", "en_US@=y"}})),
            (std::vector<TUnreadableLocale>{{"LANG", "de_DE@euro="}, {"LC_TIME", "en_US@=y"}}));
}

TEST(IcuLocaleSourceTest, EachItemComesFromTheLocaleOfItsCategory) {
  // Four different locales, so an item taken from the wrong category shows up as a wrong value.
  TIcuLocaleSource source(Environment({{"LANG", "en_US.UTF-8"},
                                       {"LC_TIME", "de_DE.UTF-8"},
                                       {"LC_NUMERIC", "fr_FR.UTF-8"},
                                       {"LC_MONETARY", "ru_RU.UTF-8"}}));
  EXPECT_EQ(source.LocaleInfo(MonthNameItem(3)), "M\xE4rz");
  EXPECT_EQ(source.LocaleInfo(TLocaleItem::SShortDate), "dd.MM.yyyy");
  EXPECT_EQ(source.LocaleInfo(TLocaleItem::SDecimal), ",");
  // French groups digits with a no-break space. Narrow or ordinary, it ends up as 0xA0 in code
  // page 1252.
  EXPECT_EQ(source.LocaleInfo(TLocaleItem::SThousand), "\xA0");
  // The rouble sign is not in code page 1252, the code page of LC_CTYPE (here LANG).
  EXPECT_EQ(source.LocaleInfo(TLocaleItem::SCurrency), "?");
  // In the Windows codes 3 puts the symbol after the amount with a space, and 8 does the same
  // behind a leading minus sign. Both come from the Russian LC_MONETARY; en_US would give 0 for
  // the first.
  EXPECT_EQ(source.LocaleInfo(TLocaleItem::ICurrency), "3");
  EXPECT_EQ(source.LocaleInfo(TLocaleItem::INegCurr), "8");
  // The thread's locale is the one of the dates.
  EXPECT_EQ(source.ThreadLocale(), 0x0407u);
  EXPECT_EQ(source.CodePage(), 1252u);
  EXPECT_FALSE(source.DbcsEnabled());
}

TEST(IcuLocaleSourceTest, TheCodePageFollowsLcCtype) {
  struct Case {
    std::map<std::string, std::string> environment;
    uint32_t codePage;
    bool dbcs;
  } cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, 932, true},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_CTYPE", "de_DE.UTF-8"}}, 1252, false},
      {{{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "ko_KR.UTF-8"}}, 949, true},
      {{{"LC_ALL", "zh_TW.UTF-8"}}, 950, true},
      {{{"LC_ALL", "ru_RU.UTF-8"}}, 1251, false},
      {{}, 1252, false},
  };
  for (const Case& c : cases) {
    TIcuLocaleSource source(Environment(c.environment));
    EXPECT_EQ(source.CodePage(), c.codePage);
    EXPECT_EQ(source.DbcsEnabled(), c.dbcs) << c.codePage;
    // The expected table is itself checked against literal ranges in CodePageTest.
    EXPECT_EQ(source.LeadBytes(), CodePageLeadBytes(c.codePage));
  }
}

// The codes are those of Windows: ITime is 1 for a 24-hour clock, ITLZero is 1 for hours with a
// leading zero, and ITimeMarkPosn is 1 where the AM or PM mark stands before the time, as in
// Korean. Calendar type 3 is the Japanese era calendar, whose short date has gg for the era and
// the year within it.
TEST(IcuLocaleSourceTest, WindowsCodesFromTheLocalesPatterns) {
  struct Case {
    const char* locale;
    std::map<TLocaleItem, std::string> items;
  } cases[] = {
      {"en_US",
       {{TLocaleItem::SShortDate, "M/d/yyyy"},
        {TLocaleItem::SLongDate, "dddd, MMMM d, yyyy"},
        {TLocaleItem::SDate, "/"},
        {TLocaleItem::ITime, "0"},
        {TLocaleItem::ITLZero, "0"},
        {TLocaleItem::ITimeMarkPosn, "0"},
        {TLocaleItem::STime, ":"},
        {TLocaleItem::SCurrency, "$"},
        {TLocaleItem::ICurrency, "0"},
        {TLocaleItem::ICurrDigits, "2"},
        {TLocaleItem::ICalendarType, "1"},
        {TLocaleItem::IOptionalCalendar, "1"}}},
      {"de_DE",
       {{TLocaleItem::SShortDate, "dd.MM.yyyy"},
        {TLocaleItem::SLongDate, "dddd, d. MMMM yyyy"},
        {TLocaleItem::ITime, "1"},
        {TLocaleItem::ITLZero, "1"},
        {TLocaleItem::SCurrency, "\x80"},
        {TLocaleItem::ICurrency, "3"},
        {TLocaleItem::INegCurr, "8"}}},
      {"ja_JP",
       {{TLocaleItem::SShortDate, "yyyy/MM/dd"},
        {TLocaleItem::ITime, "1"},
        {TLocaleItem::ITLZero, "0"},
        {TLocaleItem::ICurrDigits, "0"}}},
      {"ko_KR", {{TLocaleItem::ITime, "0"}, {TLocaleItem::ITimeMarkPosn, "1"}}},
      {"ja_JP@calendar=japanese",
       {{TLocaleItem::ICalendarType, "3"},
        {TLocaleItem::IOptionalCalendar, "3"},
        {TLocaleItem::SShortDate, "ggy/M/d"}}},
  };
  for (const Case& c : cases) {
    // LANG alone is set, so all categories share the one locale.
    TIcuLocaleSource source(Environment({{"LANG", c.locale}}));
    for (const auto& [item, expected] : c.items) {
      EXPECT_EQ(source.LocaleInfo(item), expected) << c.locale << " item " << static_cast<int>(item);
    }
  }
}

TEST(IcuLocaleSourceTest, JapaneseErasWhereTheLocaleAsksForThem) {
  TIcuLocaleSource japanese(Environment({{"LANG", "ja_JP.UTF-8@calendar=japanese"}}));
  const std::vector<std::string> names = japanese.CalendarInfo(kCalJapan, TCalendarItem::EraString);
  // Names and offsets run in parallel, one entry per era at the same index. The offset is the
  // era's first year, which counts as year 1: 2024 is 2024 - 2019 + 1, year 6 of Reiwa.
  const std::vector<std::string> offsets = japanese.CalendarInfo(kCalJapan, TCalendarItem::IYearOffsetRange);
  // Reiwa, Heisei, Showa, Taisho, Meiji in code page 932, the newest first.
  const std::vector<std::string> expectedNames = {"\x97\xDF\x98\x61", "\x95\xBD\x90\xAC", "\x8F\xBA\x98\x61",
                                                  "\x91\xE5\x90\xB3", "\x96\xBE\x8E\xA1"};
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(offsets, (std::vector<std::string>{"2019", "1989", "1926", "1912", "1868"}));
  // Eras are given for the calendar the locale names, not for another one that is asked for.
  EXPECT_TRUE(japanese.CalendarInfo(kCalTaiwan, TCalendarItem::EraString).empty());

  TIcuLocaleSource gregorian(Environment({{"LANG", "ja_JP.UTF-8"}}));
  EXPECT_TRUE(gregorian.CalendarInfo(kCalJapan, TCalendarItem::EraString).empty());
  EXPECT_EQ(gregorian.LocaleInfo(TLocaleItem::IOptionalCalendar), "1");
}

TEST(IcuLocaleSourceTest, ThePlatformSourceReadsTheProcessEnvironment) {
  const char* savedAll = std::getenv("LC_ALL");
  // Copied because setenv may invalidate the pointer from getenv. After this savedAll serves only
  // to tell whether the variable was set.
  const std::string saved = savedAll != nullptr ? savedAll : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  std::unique_ptr<TLocaleSource> source = CreatePlatformLocaleSource();
  // Changed after the source was created: the German day name below shows that the source keeps
  // the locale it read at creation.
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(source->LocaleInfo(DayNameItem(7)), "Sonntag");
  source->UseUserDefaultLocale();  // reads the environment again
  EXPECT_EQ(source->LocaleInfo(TLocaleItem::SShortDate), "dd.MM.yyyy");
  // German and Russian have the same short date here, so it is the identifier that proves the
  // change to Russian.
  EXPECT_EQ(source->ThreadLocale(), 0x0419u);
  // A failed EXPECT does not leave the test, so this still runs and later tests find LC_ALL as it
  // was. A variable that was not set is removed rather than set to an empty string.
  if (savedAll != nullptr) {
    setenv("LC_ALL", saved.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

#endif

}  // namespace
}  // namespace orv
