#pragma once

// Where the locale format settings come from: the items of the machine's
// locale, asked for one at a time, as the Windows locale functions give them.
// On Windows the source is the program thread's locale (GetLocaleInfoA and
// its neighbours); elsewhere it is the locale the environment names, with
// its values taken from ICU's locale data and turned into the forms a Windows
// machine of that locale gives. The rules that turn items into settings live
// above this interface (langfile/format_settings.h), once for every source.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// The locale items the settings are built from. Each stands for the Windows
// item of the same name (SCurrency for LOCALE_SCURRENCY, ...). Windows counts
// day names from Monday: SDayName1 is Monday, SDayName7 Sunday.
enum class TLocaleItem : int {
  SCurrency,          // currency symbol
  ICurrency,          // placement of the currency symbol, 0 to 3
  INegCurr,           // format of negative amounts, 0 to 15
  SThousand,          // thousands separator
  SDecimal,           // decimal separator
  ICurrDigits,        // number of currency decimals
  SDate,              // date separator
  SShortDate,         // short date format picture
  SLongDate,          // long date format picture
  STime,              // time separator
  S1159,              // morning designator
  S2359,              // afternoon designator
  ITime,              // 0 for a 12-hour clock, 1 for a 24-hour clock
  ITLZero,            // 1 when hours carry a leading zero
  ITimeMarkPosn,      // 1 when the morning/afternoon designator goes first
  ICalendarType,      // calendar in use (1 Gregorian, 3 Japanese era, 4 Taiwan, 5 Korean)
  IOptionalCalendar,  // first optional calendar of the locale
  SAbbrevMonthName1,  // ... to SAbbrevMonthName1 + 11
  SMonthName1 = SAbbrevMonthName1 + 12,
  SAbbrevDayName1 = SMonthName1 + 12,  // Monday; ... to SAbbrevDayName1 + 6, Sunday
  SDayName1 = SAbbrevDayName1 + 7,
  Count = SDayName1 + 7,
};

// month 1 to 12, January first.
TLocaleItem AbbrevMonthNameItem(int month);
TLocaleItem MonthNameItem(int month);
// day 1 to 7 as Windows counts them, Monday first.
TLocaleItem AbbrevDayNameItem(int day);
TLocaleItem DayNameItem(int day);

// The calendar information that EnumCalendarInfoA enumerates.
enum class TCalendarItem {
  EraString,        // CAL_SERASTRING: the era names
  IYearOffsetRange  // CAL_IYEAROFFSETRANGE: the year offset of each era, a decimal text
};

// Calendar identifiers as Windows numbers them.
constexpr int kCalGregorian = 1;
constexpr int kCalJapan = 3;
constexpr int kCalTaiwan = 4;
constexpr int kCalKorea = 5;

class TLocaleSource {
 public:
  virtual ~TLocaleSource() = default;

  // The item's text in the system's ANSI code page, as GetLocaleInfoA gives
  // it, whole (however long); nothing when the locale has no such item.
  virtual std::optional<std::string> LocaleInfo(TLocaleItem item) = 0;

  // The locale identifier of the program's thread (GetThreadLocale): primary
  // language in the low 10 bits, sublanguage above it.
  virtual uint32_t ThreadLocale() = 0;

  // Whether the system supports double-byte characters
  // (GetSystemMetrics(SM_DBCSENABLED) not 0).
  virtual bool DbcsEnabled() = 0;

  // The lead bytes of double-byte characters in the system's ANSI code page,
  // from the ranges GetCPInfo reports; all false for a single-byte code page.
  virtual std::array<bool, 256> LeadBytes() = 0;

  // The texts EnumCalendarInfoA enumerates for one calendar of the thread's
  // locale, in the order given; empty when the calendar is not one of the
  // locale's.
  virtual std::vector<std::string> CalendarInfo(int calendar, TCalendarItem item) = 0;

  // Sets the thread to the user's default locale (SetThreadLocale with
  // LOCALE_USER_DEFAULT), before the settings are read again after the
  // machine announced that they changed.
  virtual void UseUserDefaultLocale() {}
};

// The source of the machine this program runs on.
std::unique_ptr<TLocaleSource> CreatePlatformLocaleSource();

// An environment variable that decides the locale of some category with a
// name that names no locale that can be read ("LC_ALL=de_DE@euro="). The
// categories it decides then take the settings of English, United States,
// as for "C", and nothing fails.
struct TUnreadableLocale {
  std::string Variable;  // "LC_ALL"
  std::string Value;     // "de_DE@euro="
  bool operator==(const TUnreadableLocale&) const = default;
};

// The variables of the process's environment whose locale names cannot be
// read, each once; none on Windows, where the locale is the system's.
std::vector<TUnreadableLocale> UnreadableLocaleNames();

}  // namespace orv
