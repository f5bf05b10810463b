/*
 * Reads a locale's separators, formats, names and eras from a TLocaleSource into TFormatSettings,
 * and keeps one program-wide copy. BuildFormatSettings fills in the language and lead bytes before
 * anything else, because the translation of date formats depends on them. FormatSettings builds
 * the shared copy on first use unless SetFormatSettings has supplied one. RefreshFormatSettings
 * rereads only the items, and carries names, eras, language and lead bytes over from the settings
 * in force.
 */
#include "winlocale/format_settings.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/convert.h"
#include "winlocale/locale_source.h"
#include "base/text.h"

namespace orv {

namespace {

// GetLocaleInfoA is asked with room for 255 bytes and a terminator; a longer
// text makes the call fail.
constexpr size_t kMaxLocaleText = 255;

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first, as in the day names of TFormatSettings; WindowsDay translates the position
// when the source is asked.
const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A text of exactly 255 bytes still passes; a longer one counts as missing, so that the callers
// below use their fallbacks.
std::optional<std::string> ReadItem(TLocaleSource& source, TLocaleItem item) {
  std::optional<std::string> text = source.LocaleInfo(item);
  if (text && text->size() > kMaxLocaleText) return std::nullopt;
  return text;
}

// An empty text is a valid answer here and is kept; only a missing one gives the fallback.
// ReadName differs in this.
std::string ReadText(TLocaleSource& source, TLocaleItem item, const char* fallback) {
  std::optional<std::string> text = ReadItem(source, item);
  return text ? *text : std::string(fallback);
}

// Text that is not a number gives the fallback just as a missing item does.
int32_t ReadNumber(TLocaleSource& source, TLocaleItem item, int32_t fallback) {
  std::optional<std::string> text = ReadItem(source, item);
  if (!text) return fallback;
  return TryStrToInt(*text).value_or(fallback);
}

// A separator of two or more bytes does not fit and gives the fallback, while an empty one gives a
// zero character rather than the fallback.
char ReadChar(TLocaleSource& source, TLocaleItem item, char fallback) {
  std::optional<std::string> text = ReadItem(source, item);
  if (!text || text->size() > 1) return fallback;
  return text->empty() ? '\0' : (*text)[0];
}

// An empty name counts as missing, so a month or day is not left blank while there is an English
// name for it.
std::string ReadName(TLocaleSource& source, TLocaleItem item, const char* fallback) {
  std::optional<std::string> text = ReadItem(source, item);
  return text && !text->empty() ? *text : std::string(fallback);
}

// Day position 1 (Sunday) to 7 (Saturday) as Windows numbers days: Monday 1
// to Sunday 7.
int WindowsDay(int sundayFirst) { return sundayFirst == 0 ? 7 : sundayFirst; }

void ReadNames(TLocaleSource& source, TFormatSettings& s) {
  for (int i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = ReadName(source, AbbrevMonthNameItem(i + 1), kShortMonths[i]);
    s.LongMonthNames[i] = ReadName(source, MonthNameItem(i + 1), kLongMonths[i]);
  }
  for (int i = 0; i < 7; ++i) {
    // Position 0, Sunday, asks for Windows day 7; positions 1 to 6, Monday to Saturday, ask for
    // days 1 to 6.
    s.ShortDayNames[i] = ReadName(source, AbbrevDayNameItem(WindowsDay(i)), kShortDays[i]);
    s.LongDayNames[i] = ReadName(source, DayNameItem(WindowsDay(i)), kLongDays[i]);
  }
}

bool IsEraCalendar(int calendar) { return calendar == kCalJapan || calendar == kCalTaiwan || calendar == kCalKorea; }

// The era tables are emptied first and stay so unless the system is a double-byte one and its
// optional calendar counts by eras. Names and offsets are filled by the same index, so entry i of
// one belongs to entry i of the other.
void ReadEras(TLocaleSource& source, TFormatSettings& s) {
  s.EraNames = {};
  s.EraYearOffsets = {};
  if (!source.DbcsEnabled()) return;
  const int calendar = ReadNumber(source, TLocaleItem::IOptionalCalendar, kCalGregorian);
  if (!IsEraCalendar(calendar)) return;
  const std::vector<std::string> names = source.CalendarInfo(calendar, TCalendarItem::EraString);
  // Names beyond the room in the table are dropped; places without a name stay empty.
  for (size_t i = 0; i < names.size() && i < s.EraNames.size(); ++i) s.EraNames[i] = names[i];
  const std::vector<std::string> offsets = source.CalendarInfo(calendar, TCalendarItem::IYearOffsetRange);
  for (size_t i = 0; i < offsets.size() && i < s.EraYearOffsets.size(); ++i) {
    s.EraYearOffsets[i] = TryStrToInt(offsets[i]).value_or(0);
  }
}

// The hour part, the minutes (and seconds) and the AM/PM marker.
void BuildTimeFormats(TLocaleSource& source, TFormatSettings& s) {
  const std::string hour = ReadNumber(source, TLocaleItem::ITLZero, 0) != 0 ? "hh" : "h";
  std::string front;
  std::string back;
  // Zero means the 12-hour clock, and so does a missing item. With all three items zero the
  // formats are "h:mm AMPM" and "h:mm:ss AMPM"; with ITime and ITLZero at 1 they are "hh:mm" and
  // "hh:mm:ss".
  if (ReadNumber(source, TLocaleItem::ITime, 0) == 0) {
    if (ReadNumber(source, TLocaleItem::ITimeMarkPosn, 0) != 0) {
      front = "AMPM ";
    } else {
      back = " AMPM";
    }
  }
  s.ShortTimeFormat = front + hour + ":mm" + back;
  s.LongTimeFormat = front + hour + ":mm:ss" + back;
}

bool MatchesNoCase(std::string_view text, size_t pos, std::string_view lower) {
  // pos must not lie beyond the end of the text, or the unsigned subtraction would wrap round to a
  // huge number.
  if (text.size() - pos < lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    if (LowerAscii(text[pos + i]) != lower[i]) return false;
  }
  return true;
}

// char may be signed, so without the cast a byte from 0x80 up could become a negative index.
bool IsLead(const std::array<bool, 256>& leadBytes, char c) { return leadBytes[static_cast<unsigned char>(c)]; }

// Copies Format into Result with every double-byte character (by LeadBytes)
// whole; at every other position Translate(i) appends what stands for the
// text there and returns how many bytes it took.
template <typename TTranslate>
void TranslateSingleBytes(std::string_view format, const std::array<bool, 256>& leadBytes, std::string& result,
                          TTranslate translate) {
  size_t i = 0;
  while (i < format.size()) {
    if (IsLead(leadBytes, format[i])) {
      // substr stops at the end of the text, so a lead byte that comes last is copied alone; i
      // then passes the size, and the loop ends.
      result += format.substr(i, 2);
      i += 2;
    } else {
      // translate must return at least 1, or the loop would not move on.
      i += translate(i);
    }
  }
}

// Every item but the names and the eras.
void ReadItems(TLocaleSource& source, TFormatSettings& s) {
  // PrimaryLanguage and LeadBytes of the settings must be set before this runs, since both date
  // formats are translated by them.
  s.CurrencySymbol = ReadText(source, TLocaleItem::SCurrency, "");
  s.CurrencyFormat = static_cast<uint8_t>(ReadNumber(source, TLocaleItem::ICurrency, 0));
  s.NegCurrencyFormat = static_cast<uint8_t>(ReadNumber(source, TLocaleItem::INegCurr, 0));
  s.ThousandSep = ReadChar(source, TLocaleItem::SThousand, ',');
  s.DecimalSep = ReadChar(source, TLocaleItem::SDecimal, '.');
  s.CurrencyDigits = static_cast<uint8_t>(ReadNumber(source, TLocaleItem::ICurrDigits, 0));
  s.DateSep = ReadChar(source, TLocaleItem::SDate, '/');
  const int calendarType = ReadNumber(source, TLocaleItem::ICalendarType, kCalGregorian);
  // The fallback is translated like a text from the source: with an era calendar "m/d/yy" becomes
  // "m/d/ee".
  s.ShortDateFormat = TranslateDateFormat(ReadText(source, TLocaleItem::SShortDate, "m/d/yy"), calendarType,
                                          s.PrimaryLanguage, s.LeadBytes);
  s.LongDateFormat = TranslateDateFormat(ReadText(source, TLocaleItem::SLongDate, "mmmm d, yyyy"), calendarType,
                                         s.PrimaryLanguage, s.LeadBytes);
  s.TimeSep = ReadChar(source, TLocaleItem::STime, ':');
  s.TimeAMString = ReadText(source, TLocaleItem::S1159, "am");
  s.TimePMString = ReadText(source, TLocaleItem::S2359, "pm");
  BuildTimeFormats(source, s);
}

// The program-wide settings. Read is passed once, by the first
// FormatSettings, which reads the machine's locale unless SetFormatSettings
// came first.
struct TCurrentSettings {
  std::once_flag Read;
  std::optional<TFormatSettings> Settings;
};

// A static inside the function is made at the first call, so the settings can be used even while
// other globals are still being initialized.
TCurrentSettings& Current() {
  static TCurrentSettings current;
  return current;
}

}  // namespace

// An era calendar turns year letters into era years and "gg" into "ggg": "gg yy/MM/dd" becomes
// "ggg ee/MM/dd". Otherwise the three East Asian languages lose each g, as there is no era to
// show, and other languages keep the format as it is.
std::string TranslateDateFormat(std::string_view format, int calendarType, uint16_t primaryLanguage,
                                const std::array<bool, 256>& leadBytes) {
  std::string result;
  result.reserve(format.size() + 4);
  if (IsEraCalendar(calendarType)) {
    TranslateSingleBytes(format, leadBytes, result, [&](size_t i) -> size_t {
      const char c = format[i];
      if (MatchesNoCase(format, i, "gg")) {
        result += "ggg";
        return 2;
      }
      if (MatchesNoCase(format, i, "yyyy")) {
        result += "eeee";
        return 4;
      }
      if (MatchesNoCase(format, i, "yy")) {
        result += "ee";
        return 2;
      }
      result += c == 'y' || c == 'Y' ? 'e' : c;
      return 1;
    });
  } else if (primaryLanguage == kLangChinese || primaryLanguage == kLangJapanese || primaryLanguage == kLangKorean) {
    // A trail byte may look like g (0x67) or G: double-byte characters are
    // kept whole, so that no character loses half of itself.
    TranslateSingleBytes(format, leadBytes, result, [&](size_t i) -> size_t {
      // Only the letter goes: the blank before the era in "yyyy/MM/dd gg" stays at the end of the
      // result.
      if (format[i] != 'g' && format[i] != 'G') result += format[i];
      return 1;
    });
  } else {
    result = format;
  }
  return result;
}

TFormatSettings BuildFormatSettings(TLocaleSource& source) {
  TFormatSettings s;
  const uint32_t locale = source.ThreadLocale();
  // The low 16 bits are the language identifier, and its low ten bits the primary language: 0x0411
  // gives 0x11, Japanese. An identifier of zero names no language and counts as English.
  s.PrimaryLanguage = (locale & 0xFFFF) == 0 ? kLangEnglish : static_cast<uint16_t>(locale & 0x3FF);
  if (source.DbcsEnabled()) s.LeadBytes = source.LeadBytes();
  ReadItems(source, s);
  ReadNames(source, s);
  ReadEras(source, s);
  return s;
}

// The items are read anew, but the dates among them are translated with the language and lead
// bytes of startUp.
TFormatSettings RefreshedFormatSettings(TLocaleSource& source, const TFormatSettings& startUp) {
  TFormatSettings s = startUp;
  ReadItems(source, s);
  return s;
}

const TFormatSettings& FormatSettings() {
  TCurrentSettings& current = Current();
  // If the reading throws, the flag is not passed, and the next call tries again.
  std::call_once(current.Read, [&current] {
    if (current.Settings) return;
    std::unique_ptr<TLocaleSource> source = CreatePlatformLocaleSource();
    current.Settings = BuildFormatSettings(*source);
  });
  return *current.Settings;
}

// Leaves the once flag alone: a first FormatSettings after this finds the settings present and
// does not read the locale. Later calls assign into the same object, so references handed out by
// FormatSettings show the new values.
void SetFormatSettings(const TFormatSettings& settings) { Current().Settings = settings; }

void RefreshFormatSettings() {
  // Reads the locale first if nothing has been set yet, so there are names and eras to carry over.
  const TFormatSettings startUp = FormatSettings();
  std::unique_ptr<TLocaleSource> source = CreatePlatformLocaleSource();
  // Must come before the items are read, since it selects the locale they are read from.
  source->UseUserDefaultLocale();
  SetFormatSettings(RefreshedFormatSettings(*source, startUp));
}

}  // namespace orv
