#include "winlocale/format_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "winlocale/locale_source.h"

namespace orv {
namespace {

using TLeadBytes = std::array<bool, 256>;

// A locale with the values a test gives it; an item it was not given fails
// as GetLocaleInfoA does for an unknown item.
class TTestLocaleSource : public TLocaleSource {
 public:
  std::map<TLocaleItem, std::string> Items;
  uint32_t Locale = 0x0409;
  bool Dbcs = false;
  TLeadBytes Lead{};
  std::map<std::pair<int, TCalendarItem>, std::vector<std::string>> Calendars;
  int UserDefaultCalls = 0;

  TTestLocaleSource& Set(TLocaleItem item, std::string text) {
    Items[item] = std::move(text);
    return *this;
  }

  std::optional<std::string> LocaleInfo(TLocaleItem item) override {
    auto it = Items.find(item);
    if (it == Items.end()) return std::nullopt;
    return it->second;
  }
  uint32_t ThreadLocale() override { return Locale; }
  bool DbcsEnabled() override { return Dbcs; }
  TLeadBytes LeadBytes() override { return Lead; }
  std::vector<std::string> CalendarInfo(int calendar, TCalendarItem item) override {
    auto it = Calendars.find({calendar, item});
    return it == Calendars.end() ? std::vector<std::string>{} : it->second;
  }
  void UseUserDefaultLocale() override { ++UserDefaultCalls; }
};

// Code page 932: lead bytes 0x81 to 0x9F and 0xE0 to 0xFC.
TLeadBytes ShiftJisLeadBytes() {
  TLeadBytes lead{};
  for (int b = 0x81; b <= 0x9F; ++b) lead[static_cast<size_t>(b)] = true;
  for (int b = 0xE0; b <= 0xFC; ++b) lead[static_cast<size_t>(b)] = true;
  return lead;
}

const std::array<std::string, 12> kEnglishShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<std::string, 12> kEnglishLongMonths = {"January",   "February", "March",    "April",
                                                        "May",       "June",     "July",     "August",
                                                        "September", "October",  "November", "December"};
const std::array<std::string, 7> kEnglishShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<std::string, 7> kEnglishLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};

TEST(FormatSettingsTest, ALocaleThatGivesNothingLeadsToTheDefaults) {
  TTestLocaleSource source;
  source.Locale = 0;
  const TFormatSettings s = BuildFormatSettings(source);
  EXPECT_EQ(s.CurrencySymbol, "");
  EXPECT_EQ(s.CurrencyFormat, 0);
  EXPECT_EQ(s.NegCurrencyFormat, 0);
  EXPECT_EQ(s.ThousandSep, ',');
  EXPECT_EQ(s.DecimalSep, '.');
  EXPECT_EQ(s.CurrencyDigits, 0);
  EXPECT_EQ(s.DateSep, '/');
  EXPECT_EQ(s.ShortDateFormat, "m/d/yy");
  EXPECT_EQ(s.LongDateFormat, "mmmm d, yyyy");
  EXPECT_EQ(s.TimeSep, ':');
  EXPECT_EQ(s.TimeAMString, "am");
  EXPECT_EQ(s.TimePMString, "pm");
  EXPECT_EQ(s.ShortTimeFormat, "h:mm AMPM");
  EXPECT_EQ(s.LongTimeFormat, "h:mm:ss AMPM");
  EXPECT_EQ(s.ShortMonthNames, kEnglishShortMonths);
  EXPECT_EQ(s.LongMonthNames, kEnglishLongMonths);
  EXPECT_EQ(s.ShortDayNames, kEnglishShortDays);
  EXPECT_EQ(s.LongDayNames, kEnglishLongDays);
  EXPECT_EQ(s.EraNames, (std::array<std::string, 7>{}));
  EXPECT_EQ(s.EraYearOffsets, (std::array<int32_t, 7>{}));
  EXPECT_EQ(s.LeadBytes, TLeadBytes{});
  EXPECT_EQ(s.PrimaryLanguage, kLangEnglish);
}

TEST(FormatSettingsTest, TextItemsTakeTheLocalesTextUpTo255Bytes) {
  struct Case {
    const char* name;
    std::optional<std::string> given;
    std::string currency;  // default ""
    std::string longDate;  // default "mmmm d, yyyy"
  } cases[] = {
      {"a text", "DM", "DM", "DM"},
      {"empty stays empty", "", "", ""},
      {"longer than its field, kept whole", std::string(35, 'd'), std::string(35, 'd'), std::string(35, 'd')},
      {"255 bytes", std::string(255, 'M'), std::string(255, 'M'), std::string(255, 'M')},
      {"256 bytes fail as the call does", std::string(256, 'M'), "", "mmmm d, yyyy"},
      {"missing", std::nullopt, "", "mmmm d, yyyy"},
  };
  for (const Case& c : cases) {
    TTestLocaleSource source;
    if (c.given) source.Set(TLocaleItem::SCurrency, *c.given).Set(TLocaleItem::SLongDate, *c.given);
    const TFormatSettings s = BuildFormatSettings(source);
    EXPECT_EQ(s.CurrencySymbol, c.currency) << c.name;
    EXPECT_EQ(s.LongDateFormat, c.longDate) << c.name;
  }
  TTestLocaleSource designators;
  designators.Set(TLocaleItem::S1159, "").Set(TLocaleItem::S2359, "nachm.");
  const TFormatSettings s = BuildFormatSettings(designators);
  EXPECT_EQ(s.TimeAMString, "");
  EXPECT_EQ(s.TimePMString, "nachm.");
}

TEST(FormatSettingsTest, NumberItemsAreReadAsIntegersKeptIn8Bits) {
  struct Case {
    const char* name;
    std::optional<std::string> given;
    uint8_t expected;
  } cases[] = {
      {"a code", "3", 3},         {"two digits", "15", 15}, {"missing", std::nullopt, 0},
      {"empty", "", 0},           {"not a number", "x", 0}, {"trailing text", "2x", 0},
      {"over 8 bits", "300", 44}, {"negative", "-1", 255},  {"leading space", " 2", 2},
  };
  for (const Case& c : cases) {
    TTestLocaleSource source;
    if (c.given) {
      source.Set(TLocaleItem::ICurrency, *c.given)
          .Set(TLocaleItem::INegCurr, *c.given)
          .Set(TLocaleItem::ICurrDigits, *c.given);
    }
    const TFormatSettings s = BuildFormatSettings(source);
    EXPECT_EQ(s.CurrencyFormat, c.expected) << c.name;
    EXPECT_EQ(s.NegCurrencyFormat, c.expected) << c.name;
    EXPECT_EQ(s.CurrencyDigits, c.expected) << c.name;
  }
}

TEST(FormatSettingsTest, CharacterItemsTakeOneByteOrTheirDefault) {
  struct Case {
    const char* name;
    std::optional<std::string> given;
    bool useDefault;
    char expected;
  } cases[] = {
      {"one character", ";", false, ';'},
      {"no-break space of code page 1252", "\xA0", false, '\xA0'},
      {"empty gives code 0", "", false, '\0'},
      {"two characters", "'.", true, 0},
      {"a double-byte character", "\x81\x41", true, 0},
      {"missing", std::nullopt, true, 0},
  };
  const std::pair<TLocaleItem, char TFormatSettings::*> items[] = {
      {TLocaleItem::SThousand, &TFormatSettings::ThousandSep},
      {TLocaleItem::SDecimal, &TFormatSettings::DecimalSep},
      {TLocaleItem::SDate, &TFormatSettings::DateSep},
      {TLocaleItem::STime, &TFormatSettings::TimeSep},
  };
  TTestLocaleSource empty;
  const TFormatSettings defaults = BuildFormatSettings(empty);
  for (const Case& c : cases) {
    for (const auto& [item, field] : items) {
      TTestLocaleSource source;
      if (c.given) source.Set(item, *c.given);
      const TFormatSettings s = BuildFormatSettings(source);
      EXPECT_EQ(s.*field, c.useDefault ? defaults.*field : c.expected) << c.name << " item " << static_cast<int>(item);
    }
  }
  EXPECT_EQ(defaults.ThousandSep, ',');
  EXPECT_EQ(defaults.DecimalSep, '.');
  EXPECT_EQ(defaults.DateSep, '/');
  EXPECT_EQ(defaults.TimeSep, ':');
}

TEST(FormatSettingsTest, NamesFallBackToTheEnglishNameOfTheSameMonthOrDay) {
  TTestLocaleSource source;
  source.Set(MonthNameItem(1), "Januar")
      .Set(MonthNameItem(2), "")
      .Set(AbbrevMonthNameItem(12), "Dez")
      .Set(MonthNameItem(12), std::string(256, 'D'))
      .Set(DayNameItem(7), "Sonntag")  // Windows counts from Monday: 7 is Sunday
      .Set(DayNameItem(1), "Montag")
      .Set(AbbrevDayNameItem(6), "Sa")
      .Set(AbbrevDayNameItem(2), "");
  const TFormatSettings s = BuildFormatSettings(source);
  EXPECT_EQ(s.LongMonthNames[0], "Januar");
  EXPECT_EQ(s.LongMonthNames[1], "February");
  EXPECT_EQ(s.ShortMonthNames[11], "Dez");
  EXPECT_EQ(s.LongMonthNames[11], "December");
  EXPECT_EQ(s.ShortMonthNames[0], "Jan");
  EXPECT_EQ(s.LongDayNames[0], "Sonntag");
  EXPECT_EQ(s.LongDayNames[1], "Montag");
  EXPECT_EQ(s.LongDayNames[2], "Tuesday");
  EXPECT_EQ(s.ShortDayNames[6], "Sa");
  EXPECT_EQ(s.ShortDayNames[2], "Tue");
  EXPECT_EQ(s.ShortDayNames[0], "Sun");
}

TEST(FormatSettingsTest, TimeFormatsFollowTheClockTheLeadingZeroAndTheMarker) {
  struct Case {
    const char* name;
    std::optional<std::string> iTime, iTLZero, iTimeMarkPosn;
    const char* shortFormat;
    const char* longFormat;
  } cases[] = {
      {"24-hour with leading zero", "1", "1", "0", "hh:mm", "hh:mm:ss"},
      {"24-hour without leading zero", "1", "0", std::nullopt, "h:mm", "h:mm:ss"},
      {"24-hour ignores the marker's place", "1", "0", "1", "h:mm", "h:mm:ss"},
      {"12-hour marker behind", "0", "0", "0", "h:mm AMPM", "h:mm:ss AMPM"},
      {"12-hour marker in front", "0", "0", "1", "AMPM h:mm", "AMPM h:mm:ss"},
      {"12-hour with leading zero in front", "0", "1", "1", "AMPM hh:mm", "AMPM hh:mm:ss"},
      {"nothing given is 12-hour", std::nullopt, std::nullopt, std::nullopt, "h:mm AMPM", "h:mm:ss AMPM"},
      {"not numbers count as 0", "x", "y", "z", "h:mm AMPM", "h:mm:ss AMPM"},
      {"any number but 0 counts", "2", "5", "0", "hh:mm", "hh:mm:ss"},
  };
  for (const Case& c : cases) {
    TTestLocaleSource source;
    if (c.iTime) source.Set(TLocaleItem::ITime, *c.iTime);
    if (c.iTLZero) source.Set(TLocaleItem::ITLZero, *c.iTLZero);
    if (c.iTimeMarkPosn) source.Set(TLocaleItem::ITimeMarkPosn, *c.iTimeMarkPosn);
    const TFormatSettings s = BuildFormatSettings(source);
    EXPECT_EQ(s.ShortTimeFormat, c.shortFormat) << c.name;
    EXPECT_EQ(s.LongTimeFormat, c.longFormat) << c.name;
  }
}

TEST(FormatSettingsTest, DateFormatTranslation) {
  const TLeadBytes none{};
  const TLeadBytes sjis = ShiftJisLeadBytes();
  struct Case {
    const char* name;
    const char* format;
    int calendar;
    uint16_t language;
    const TLeadBytes* lead;
    const char* expected;
  } cases[] = {
      {"era: gg and yy", "gg yy/MM/dd", 3, 9, &none, "ggg ee/MM/dd"},
      {"era: four-digit year", "yyyy/M/d", 3, 9, &none, "eeee/M/d"},
      {"era: any mix of case", "Gg YyyY", 4, 9, &none, "ggg eeee"},
      {"era: a single y", "y.M", 5, 9, &none, "e.M"},
      {"era: three y", "yyy", 3, 9, &none, "eee"},
      {"era: five y", "yyyyy", 3, 9, &none, "eeeee"},
      {"era: a single g is copied", "g M", 3, 9, &none, "g M"},
      {"era: three g", "ggg", 3, 9, &none, "gggg"},
      {"era: other letters copied", "dddd MMMM", 3, 9, &none, "dddd MMMM"},
      {"era: a trail byte y stays in its character", "\x93y yy", 3, 17, &sjis, "\x93y ee"},
      {"era: without lead bytes it is a y", "\x93y", 3, 17, &none,
       "\x93"
       "e"},
      {"era: a lead byte at the end", "yy\x93", 3, 17, &sjis, "ee\x93"},
      {"Japanese removes g", "gg yyyy/M/d", 1, 17, &none, " yyyy/M/d"},
      {"Chinese removes g", "GgyyyyG", 1, 4, &none, "yyyy"},
      {"Korean removes g", "yyyy-MM-dd gg", 1, 18, &none, "yyyy-MM-dd "},
      {"Japanese keeps a character whose trail byte is g", "\x83g gg", 1, 17, &sjis, "\x83g "},
      {"English unchanged", "gg yyyy/M/d", 1, 9, &none, "gg yyyy/M/d"},
      {"calendar 2 unchanged", "gg yy", 2, 9, &none, "gg yy"},
      {"calendar 6 in Japanese removes g", "gg yy", 6, 17, &none, " yy"},
      {"empty", "", 3, 17, &sjis, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateDateFormat(c.format, c.calendar, c.language, *c.lead), c.expected) << c.name;
  }
}

TEST(FormatSettingsTest, DateFormatsAreTranslatedByTheLocalesCalendarAndLanguage) {
  struct Case {
    const char* name;
    uint32_t locale;
    std::optional<std::string> calendar;
    std::optional<std::string> shortDate;
    const char* shortExpected;
    const char* longExpected;
  } cases[] = {
      {"Japanese era calendar", 0x0411, "3", "gg yy/MM/dd", "ggg ee/MM/dd", "mmmm d, eeee"},
      {"Japanese Gregorian", 0x0411, "1", "gg yyyy/M/d", " yyyy/M/d", "mmmm d, yyyy"},
      {"Chinese, PRC", 0x0804, std::nullopt, "gg yyyy/M/d", " yyyy/M/d", "mmmm d, yyyy"},
      {"Chinese, Hong Kong", 0x0C04, "1", "gg d/M/yyyy", " d/M/yyyy", "mmmm d, yyyy"},
      {"Korean", 0x0412, "1", "gg yyyy-MM-dd", " yyyy-MM-dd", "mmmm d, yyyy"},
      {"English", 0x0409, "1", "gg M/d/yyyy", "gg M/d/yyyy", "mmmm d, yyyy"},
      {"calendar not a number is 1", 0x0409, "x", "yy", "yy", "mmmm d, yyyy"},
      {"Taiwan calendar on the default", 0x0404, "4", std::nullopt, "m/d/ee", "mmmm d, eeee"},
      {"no locale identifier is English", 0x00010000, "1", "gg yy", "gg yy", "mmmm d, yyyy"},
  };
  for (const Case& c : cases) {
    TTestLocaleSource source;
    source.Locale = c.locale;
    if (c.calendar) source.Set(TLocaleItem::ICalendarType, *c.calendar);
    if (c.shortDate) source.Set(TLocaleItem::SShortDate, *c.shortDate);
    const TFormatSettings s = BuildFormatSettings(source);
    EXPECT_EQ(s.ShortDateFormat, c.shortExpected) << c.name;
    EXPECT_EQ(s.LongDateFormat, c.longExpected) << c.name;
  }
}

TEST(FormatSettingsTest, PrimaryLanguageIsTheLow10BitsOfTheThreadLocale) {
  struct Case {
    uint32_t locale;
    uint16_t expected;
  } cases[] = {{0x0411, 17}, {0x0804, 4}, {0x0412, 18}, {0x0407, 7}, {0x0000, 9}, {0x50000, 9}, {0x7C04, 4}};
  for (const Case& c : cases) {
    TTestLocaleSource source;
    source.Locale = c.locale;
    EXPECT_EQ(BuildFormatSettings(source).PrimaryLanguage, c.expected) << std::hex << c.locale;
  }
}

TEST(FormatSettingsTest, ErasComeFromTheOptionalCalendarOnDoubleByteSystems) {
  const std::vector<std::string> kJapaneseEras = {"\x97\xdf\x98\x61", "\x95\xbd\x90\xac", "\x8f\xba\x98\x61",
                                                  "\x91\xe5\x90\xb3", "\x96\xbe\x8e\xa1"};
  const std::vector<std::string> kJapaneseOffsets = {"2019", "1989", "1926", "1912", "1868"};
  struct Case {
    const char* name;
    bool dbcs;
    std::optional<std::string> calendar;
    std::vector<std::string> names;
    std::vector<std::string> offsets;
    std::array<std::string, 7> expectedNames;
    std::array<int32_t, 7> expectedOffsets;
  } cases[] = {
      {"Japanese eras",
       true,
       "3",
       kJapaneseEras,
       kJapaneseOffsets,
       {kJapaneseEras[0], kJapaneseEras[1], kJapaneseEras[2], kJapaneseEras[3], kJapaneseEras[4], "", ""},
       {2019, 1989, 1926, 1912, 1868, 0, 0}},
      {"no double-byte support", false, "3", kJapaneseEras, kJapaneseOffsets, {}, {}},
      {"Gregorian calendar", true, "1", kJapaneseEras, kJapaneseOffsets, {}, {}},
      {"calendar missing", true, std::nullopt, kJapaneseEras, kJapaneseOffsets, {}, {}},
      {"calendar not a number", true, "three", kJapaneseEras, kJapaneseOffsets, {}, {}},
      {"Hijri calendar", true, "6", kJapaneseEras, kJapaneseOffsets, {}, {}},
      {"Taiwan", true, "4", {"ROC"}, {"1912"}, {"ROC"}, {1912}},
      {"Korean, negative offset", true, "5", {"Tangun"}, {"-2333"}, {"Tangun"}, {-2333}},
      {"at most seven",
       true,
       "3",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {"1", "2", "3", "4", "5", "6", "7"},
       {1, 2, 3, 4, 5, 6, 7}},
      {"offsets that are not numbers", true, "3", {"A", "B", "C"}, {"x", "", "12"}, {"A", "B", "C"}, {0, 0, 12}},
      {"fewer offsets than names", true, "3", {"A", "B"}, {"5"}, {"A", "B"}, {5}},
  };
  for (const Case& c : cases) {
    TTestLocaleSource source;
    source.Locale = 0x0411;
    source.Dbcs = c.dbcs;
    source.Lead = ShiftJisLeadBytes();
    if (c.calendar) source.Set(TLocaleItem::IOptionalCalendar, *c.calendar);
    for (int calendar : {1, 3, 4, 5, 6}) {
      source.Calendars[{calendar, TCalendarItem::EraString}] = c.names;
      source.Calendars[{calendar, TCalendarItem::IYearOffsetRange}] = c.offsets;
    }
    const TFormatSettings s = BuildFormatSettings(source);
    EXPECT_EQ(s.EraNames, c.expectedNames) << c.name;
    EXPECT_EQ(s.EraYearOffsets, c.expectedOffsets) << c.name;
  }
}

TEST(FormatSettingsTest, LeadBytesOnlyWithDoubleByteSupport) {
  TTestLocaleSource source;
  source.Lead = ShiftJisLeadBytes();
  EXPECT_EQ(BuildFormatSettings(source).LeadBytes, TLeadBytes{});
  source.Dbcs = true;
  EXPECT_EQ(BuildFormatSettings(source).LeadBytes, ShiftJisLeadBytes());
}

TEST(FormatSettingsTest, ARefreshReadsEverythingButTheNamesAndEras) {
  TTestLocaleSource source;
  source.Locale = 0x0411;
  source.Dbcs = true;
  source.Lead = ShiftJisLeadBytes();
  source.Set(TLocaleItem::IOptionalCalendar, "3").Set(MonthNameItem(1), "One").Set(DayNameItem(7), "Sun7");
  source.Set(TLocaleItem::SCurrency, "Y").Set(TLocaleItem::ITime, "1");
  source.Calendars[{3, TCalendarItem::EraString}] = {"E"};
  source.Calendars[{3, TCalendarItem::IYearOffsetRange}] = {"7"};
  const TFormatSettings startUp = BuildFormatSettings(source);

  TTestLocaleSource changed;
  changed.Locale = 0x0409;  // the language as it stood at start-up still decides the date translation
  changed.Set(TLocaleItem::SCurrency, "$").Set(TLocaleItem::SShortDate, "gg yy").Set(MonthNameItem(1), "Uno");
  const TFormatSettings s = RefreshedFormatSettings(changed, startUp);
  EXPECT_EQ(s.CurrencySymbol, "$");
  EXPECT_EQ(s.ShortTimeFormat, "h:mm AMPM");
  EXPECT_EQ(s.ShortDateFormat, " yy");
  EXPECT_EQ(s.LongMonthNames[0], "One");
  EXPECT_EQ(s.LongDayNames[0], "Sun7");
  EXPECT_EQ(s.EraNames[0], "E");
  EXPECT_EQ(s.EraYearOffsets[0], 7);
  EXPECT_EQ(s.LeadBytes, ShiftJisLeadBytes());
  EXPECT_EQ(s.PrimaryLanguage, kLangJapanese);
}

TEST(FormatSettingsTest, ProgramWideSettingsCanBeReplaced) {
  const TFormatSettings saved = FormatSettings();
  TFormatSettings replacement;
  replacement.CurrencySymbol = "kr";
  SetFormatSettings(replacement);
  EXPECT_EQ(FormatSettings().CurrencySymbol, "kr");
  SetFormatSettings(saved);
  EXPECT_EQ(FormatSettings().CurrencySymbol, saved.CurrencySymbol);
}

}  // namespace
}  // namespace orv
