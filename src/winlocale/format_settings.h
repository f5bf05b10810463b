#pragma once

// The locale format settings that a language file's header carries: a
// program-wide set of values that the platform derives from the machine's
// locale when the program starts. CaptureFormatSettings copies them into a
// header, cutting every text to its field's capacity.
//
// The settings are built from the items of a locale source
// (winlocale/locale_source.h) by these rules, whatever the source:
//
// - text items (currency symbol, date formats, designators): the item's text;
//   the default below when the locale gives none or more than 255 bytes; an
//   empty text stays empty.
// - number items: the item's text (or "0") read as an integer, 0 when it is
//   not one; the settings keep the low 8 bits.
// - character items (separators): the text when it is one byte long; code 0
//   when it is empty; the default when it is longer or missing.
// - name items (months, days): the text; the English name when the locale
//   gives none or an empty one.
// - the time formats are built from the 12/24-hour clock, the leading zero
//   and the place of the AM/PM marker;
// - the date formats are translated for the era calendars (types 3, 4, 5)
//   and, otherwise, for Chinese, Japanese and Korean (era marks removed);
// - the era names and year offsets come from the locale's optional era
//   calendar, and only on a system with double-byte characters.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

class TLocaleSource;

struct TFormatSettings {
  std::string CurrencySymbol;
  uint8_t CurrencyFormat = 0;
  uint8_t NegCurrencyFormat = 0;
  char ThousandSep = ',';
  char DecimalSep = '.';
  uint8_t CurrencyDigits = 0;
  char DateSep = '/';
  std::string ShortDateFormat;
  std::string LongDateFormat;
  char TimeSep = ':';
  std::string TimeAMString;
  std::string TimePMString;
  std::string ShortTimeFormat;
  std::string LongTimeFormat;
  std::array<std::string, 12> ShortMonthNames;  // January first
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;
  std::array<std::string, 7> EraNames;
  std::array<int32_t, 7> EraYearOffsets{};
  // The lead bytes of double-byte characters in the ANSI code page the texts
  // are written in; all false on a system without double-byte support.
  std::array<bool, 256> LeadBytes{};
  // The primary language of the thread's locale when the settings were first
  // read (low 10 bits of the locale identifier; 9, English, for none).
  uint16_t PrimaryLanguage = 9;
};

// Primary languages whose date formats lose their era marks.
constexpr uint16_t kLangChinese = 4;
constexpr uint16_t kLangEnglish = 9;
constexpr uint16_t kLangJapanese = 17;
constexpr uint16_t kLangKorean = 18;

// The settings a locale source gives, read as at program start.
TFormatSettings BuildFormatSettings(TLocaleSource& source);

// The settings read again after the machine announced a change of its
// settings: every item anew except the month and day names and the eras,
// which keep the values of `startUp`, as do the lead bytes and the primary
// language.
TFormatSettings RefreshedFormatSettings(TLocaleSource& source, const TFormatSettings& startUp);

// The date format translation: for calendar types 3, 4 and 5 the era
// pictures (gg as ggg, years as era years), otherwise for Chinese, Japanese
// and Korean every g and G removed; other formats unchanged. Double-byte
// characters (by `leadBytes`) are copied whole.
std::string TranslateDateFormat(std::string_view format, int calendarType, uint16_t primaryLanguage,
                                const std::array<bool, 256>& leadBytes);

// The program-wide settings, read from the machine's locale on first use.
// Any thread may make the first use: threads that ask at the same time wait
// for the one reading, and all of them get its result. The locale read is
// that thread's, which is the user's default in every thread the program
// starts (only RefreshFormatSettings sets a thread's locale).
const TFormatSettings& FormatSettings();

// Replaces the program-wide settings (tests, and a refresh after the
// machine's settings changed). To read the machine's locale again, e.g.
// after a test changed the environment:
//   SetFormatSettings(BuildFormatSettings(*CreatePlatformLocaleSource()));
// It must not race with readers: no other thread may use FormatSettings, or
// hold the settings it returned, while they are replaced.
void SetFormatSettings(const TFormatSettings& settings);

// Sets the thread to the user's default locale and reads the settings again
// as RefreshedFormatSettings does; for the handler of the machine's
// "settings changed" announcement. It replaces the settings as
// SetFormatSettings does, and must not race with readers either.
void RefreshFormatSettings();

}  // namespace orv
