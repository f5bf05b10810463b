#include "winlocale/locale_source_icu.h"

#include <unicode/calendar.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>

#include "winlocale/code_page.h"
#include "winlocale/windows_locales.h"

namespace orv {

namespace {

using icu::UnicodeString;

constexpr UChar kQuote = u'\'';
constexpr UChar kCurrencySign = u'\u00A4';

bool IsPatternLetter(UChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsSpace(UChar c) { return c == u' ' || c == u'\u00A0' || c == u'\u202F'; }

UnicodeString Trimmed(const UnicodeString& text) {
  int32_t begin = 0;
  int32_t end = text.length();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return UnicodeString(text, begin, end - begin);
}

// One piece of an ICU date or time pattern: a run of one field letter, or
// literal text (quotes resolved).
struct TPatternPiece {
  UChar Letter = 0;  // 0 for literal text
  int32_t Count = 0;
  UnicodeString Text;
};

std::vector<TPatternPiece> SplitPattern(const UnicodeString& pattern) {
  std::vector<TPatternPiece> pieces;
  auto literal = [&pieces]() -> UnicodeString& {
    if (pieces.empty() || pieces.back().Letter != 0) pieces.push_back({});
    return pieces.back().Text;
  };
  int32_t i = 0;
  while (i < pattern.length()) {
    const UChar c = pattern[i];
    if (c == kQuote) {
      if (i + 1 < pattern.length() && pattern[i + 1] == kQuote) {
        literal() += kQuote;
        i += 2;
        continue;
      }
      ++i;
      while (i < pattern.length()) {
        if (pattern[i] == kQuote) {
          if (i + 1 < pattern.length() && pattern[i + 1] == kQuote) {
            literal() += kQuote;
            i += 2;
            continue;
          }
          break;
        }
        literal() += pattern[i++];
      }
      ++i;  // the closing quote
    } else if (IsPatternLetter(c)) {
      int32_t count = 1;
      while (i + count < pattern.length() && pattern[i + count] == c) ++count;
      pieces.push_back({c, count, {}});
      i += count;
    } else {
      literal() += c;
      ++i;
    }
  }
  return pieces;
}

enum class TYearForm {
  FourDigits,  // the year always in four digits (yyyy)
  AsGiven,     // yy stays, any other year becomes yyyy
  EraYear      // the year in the era, y or yy
};

// An ICU date pattern as a Windows date picture: d, M, y and g as Windows
// uses them, ddd and dddd for day names, other fields left out, literal text
// with letters in quotes.
UnicodeString WindowsDatePicture(const UnicodeString& pattern, TYearForm yearForm) {
  UnicodeString picture;
  for (const TPatternPiece& piece : SplitPattern(pattern)) {
    const int32_t n = piece.Count;
    switch (piece.Letter) {
      case 0: {
        bool hasLetter = false;
        for (int32_t i = 0; i < piece.Text.length(); ++i) hasLetter = hasLetter || IsPatternLetter(piece.Text[i]);
        if (hasLetter) {
          picture += kQuote;
          picture += piece.Text;
          picture += kQuote;
        } else {
          picture += piece.Text;
        }
        break;
      }
      case u'G':
        picture += u"gg";
        break;
      case u'y':
      case u'Y':
      case u'u':
        if (yearForm == TYearForm::FourDigits || (yearForm == TYearForm::AsGiven && n != 2)) {
          picture += u"yyyy";
        } else {
          picture += n == 2 ? u"yy" : u"y";
        }
        break;
      case u'M':
      case u'L':
        picture += UnicodeString(u"MMMM", n < 4 ? n : 4);
        break;
      case u'd':
        picture += n == 1 ? u"d" : u"dd";
        break;
      case u'E':
      case u'c':
      case u'e':
        picture += n < 4 ? u"ddd" : u"dddd";
        break;
      default:
        break;
    }
  }
  return picture;
}

bool IsHourLetter(UChar c) { return c == u'h' || c == u'H' || c == u'k' || c == u'K'; }

bool IsDayPeriodLetter(UChar c) { return c == u'a' || c == u'b' || c == u'B'; }

struct TTimeItems {
  int ITime = 0;
  int ITLZero = 0;
  int ITimeMarkPosn = 0;
  UnicodeString Separator = u":";
};

// The clock, the leading zero, the marker's place and the separator of a
// short time pattern ("h:mm a", "HH:mm", "a h:mm").
TTimeItems TimeItemsOf(const UnicodeString& pattern) {
  TTimeItems items;
  const std::vector<TPatternPiece> pieces = SplitPattern(pattern);
  bool markerSeen = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TPatternPiece& piece = pieces[i];
    if (IsDayPeriodLetter(piece.Letter)) markerSeen = true;
    if (!IsHourLetter(piece.Letter)) continue;
    items.ITime = piece.Letter == u'H' || piece.Letter == u'k' ? 1 : 0;
    items.ITLZero = piece.Count >= 2 ? 1 : 0;
    items.ITimeMarkPosn = items.ITime == 0 && markerSeen ? 1 : 0;
    if (i + 1 < pieces.size() && pieces[i + 1].Letter == 0) {
      const UnicodeString separator = Trimmed(pieces[i + 1].Text);
      if (!separator.isEmpty()) items.Separator = separator;
    }
    break;
  }
  return items;
}

// The first literal text between two fields of a short date pattern.
UnicodeString DateSeparatorOf(const UnicodeString& pattern) {
  const std::vector<TPatternPiece> pieces = SplitPattern(pattern);
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    if (pieces[i].Letter != 0 || pieces[i - 1].Letter == 0 || pieces[i + 1].Letter == 0) continue;
    const UnicodeString separator = Trimmed(pieces[i].Text);
    return separator.isEmpty() ? pieces[i].Text : separator;
  }
  return u"/";
}

// The shape of a currency pattern: "$" for the symbol, "n" for the number,
// "-" and parentheses as they stand, " " for a space between them.
std::u16string CurrencyShape(const UnicodeString& subpattern) {
  std::u16string shape;
  bool quoted = false;
  for (int32_t i = 0; i < subpattern.length(); ++i) {
    const UChar c = subpattern[i];
    UChar mark = 0;
    if (c == kQuote) {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == kCurrencySign) {
      mark = u'$';
    } else if (c == u'#' || c == u',' || c == u'.' || c == u'@' || (c >= u'0' && c <= u'9')) {
      mark = u'n';
    } else if (c == u'-' || c == u'(' || c == u')') {
      mark = c;
    } else if (IsSpace(c)) {
      mark = u' ';
    }
    if (mark != 0 && (shape.empty() || shape.back() != mark || mark == u'-' || mark == u'(' || mark == u')')) {
      shape += mark;
    }
  }
  while (!shape.empty() && shape.front() == u' ') shape.erase(0, 1);
  while (!shape.empty() && shape.back() == u' ') shape.pop_back();
  return shape;
}

// The Windows codes of LOCALE_ICURRENCY and LOCALE_INEGCURR, by shape.
const char16_t* const kPositiveShapes[] = {u"$n", u"n$", u"$ n", u"n $"};
const char16_t* const kNegativeShapes[] = {u"($n)", u"-$n",  u"$-n",  u"$n-",  u"(n$)", u"-n$",  u"n-$",   u"n$-",
                                           u"-n $", u"-$ n", u"n $-", u"$ n-", u"$ -n", u"n- $", u"($ n)", u"(n $)"};

template <size_t N>
std::optional<int> ShapeCode(const std::u16string& shape, const char16_t* const (&shapes)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (shape == shapes[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::string Utf8(const UnicodeString& text) {
  std::string result;
  text.toUTF8String(result);
  return result;
}

int CalendarOf(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string calendar = locale.getKeywordValue<std::string>("calendar", status);
  if (U_FAILURE(status)) return kCalGregorian;
  if (calendar == "japanese") return kCalJapan;
  if (calendar == "roc") return kCalTaiwan;
  return kCalGregorian;
}

// The first Gregorian year of the eras Windows knows for a calendar.
int32_t FirstEraYear(int calendar) { return calendar == kCalJapan ? 1868 : 1912; }

UnicodeString PatternOf(const icu::DateFormat* format) {
  UnicodeString pattern;
  if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
  return pattern;
}

// A month or day name in its stand-alone form (as in a list of names).
UnicodeString StandAloneName(const icu::Locale& locale, const char16_t* pattern, int32_t year, int32_t month,
                             int32_t day) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(UnicodeString(pattern), locale, status);
  icu::GregorianCalendar date(year, month, day, status);
  if (U_FAILURE(status)) return {};
  UnicodeString name;
  format.format(date.getTime(status), name);
  return U_FAILURE(status) ? UnicodeString() : name;
}

// Windows writes the full month names and the abbreviated day names of the
// East Slavic languages with a capital ("Январь", "Вс"), the other names in
// small letters as the language does.
bool CapitalisesNames(const icu::Locale& locale) {
  const std::string_view language = locale.getLanguage();
  return language == "ru" || language == "uk" || language == "be";
}

UnicodeString Capitalised(UnicodeString name) {
  if (name.isEmpty()) return name;
  const UChar32 first = name.char32At(0);
  return name.replace(0, U16_LENGTH(first), UnicodeString(u_toupper(first)));
}

// The items of a locale source as the groups below fill them: texts in the
// ANSI code page, numbers as decimal text.
class TItemSetter {
 public:
  TItemSetter(std::span<std::optional<std::string>> items, uint32_t codePage) : FItems(items), FCodePage(codePage) {}

  std::string Encode(const UnicodeString& text) const { return Utf8ToCodePage(Utf8(text), FCodePage); }
  void SetText(TLocaleItem item, const UnicodeString& text) { FItems[static_cast<size_t>(item)] = Encode(text); }
  void SetNumber(TLocaleItem item, int value) { FItems[static_cast<size_t>(item)] = std::to_string(value); }

 private:
  std::span<std::optional<std::string>> FItems;
  uint32_t FCodePage;
};

// The date pictures and separator, and the calendar.
void LoadDates(const icu::Locale& time, int calendar, TItemSetter& items) {
  const bool eraCalendar = calendar != kCalGregorian;
  std::unique_ptr<icu::DateFormat> shortDate(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, time));
  std::unique_ptr<icu::DateFormat> fullDate(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, time));
  const UnicodeString shortPattern = PatternOf(shortDate.get());
  items.SetText(TLocaleItem::SShortDate,
                WindowsDatePicture(shortPattern, eraCalendar ? TYearForm::EraYear : TYearForm::FourDigits));
  items.SetText(TLocaleItem::SLongDate,
                WindowsDatePicture(PatternOf(fullDate.get()), eraCalendar ? TYearForm::EraYear : TYearForm::AsGiven));
  items.SetText(TLocaleItem::SDate, DateSeparatorOf(shortPattern));
  items.SetNumber(TLocaleItem::ICalendarType, calendar);
  items.SetNumber(TLocaleItem::IOptionalCalendar, calendar);
}

// The clock, the leading zero, the marker's place, the separator and the
// AM and PM designators, from the short time pattern.
void LoadTimes(const icu::Locale& time, TItemSetter& items) {
  std::unique_ptr<icu::DateFormat> shortTime(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, time));
  const auto* format = dynamic_cast<const icu::SimpleDateFormat*>(shortTime.get());
  if (format == nullptr) return;
  const TTimeItems timeItems = TimeItemsOf(PatternOf(format));
  items.SetNumber(TLocaleItem::ITime, timeItems.ITime);
  items.SetNumber(TLocaleItem::ITLZero, timeItems.ITLZero);
  items.SetNumber(TLocaleItem::ITimeMarkPosn, timeItems.ITimeMarkPosn);
  items.SetText(TLocaleItem::STime, timeItems.Separator);
  int32_t count = 0;
  const UnicodeString* amPm = format->getDateFormatSymbols()->getAmPmStrings(count);
  if (count >= 2) {
    items.SetText(TLocaleItem::S1159, amPm[0]);
    items.SetText(TLocaleItem::S2359, amPm[1]);
  }
}

// Month and day names, full and abbreviated; 1 January 2024 was a Monday.
void LoadNames(const icu::Locale& time, TItemSetter& items) {
  const bool capitalise = CapitalisesNames(time);
  for (int month = 1; month <= 12; ++month) {
    const UnicodeString name = StandAloneName(time, u"LLLL", 2024, month - 1, 15);
    items.SetText(AbbrevMonthNameItem(month), StandAloneName(time, u"LLL", 2024, month - 1, 15));
    items.SetText(MonthNameItem(month), capitalise ? Capitalised(name) : name);
  }
  for (int day = 1; day <= 7; ++day) {
    const UnicodeString abbreviation = StandAloneName(time, u"ccc", 2024, UCAL_JANUARY, day);
    items.SetText(AbbrevDayNameItem(day), capitalise ? Capitalised(abbreviation) : abbreviation);
    items.SetText(DayNameItem(day), StandAloneName(time, u"cccc", 2024, UCAL_JANUARY, day));
  }
}

// The thousands and decimal separators.
void LoadNumbers(const icu::Locale& numeric, TItemSetter& items) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(numeric, status);
  if (U_FAILURE(status)) return;
  items.SetText(TLocaleItem::SThousand, symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
  items.SetText(TLocaleItem::SDecimal, symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

// The currency symbol, the Windows codes of the positive and negative
// currency patterns, and the currency's digits.
void LoadCurrency(const icu::Locale& monetary, TItemSetter& items) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(monetary, status);
  if (U_SUCCESS(status))
    items.SetText(TLocaleItem::SCurrency, symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> currency(icu::NumberFormat::createCurrencyInstance(monetary, status));
  auto* decimal = dynamic_cast<icu::DecimalFormat*>(currency.get());
  if (decimal == nullptr || U_FAILURE(status)) return;
  UnicodeString pattern;
  decimal->toPattern(pattern);
  const int32_t semicolon = pattern.indexOf(u';');
  const UnicodeString positive = semicolon < 0 ? pattern : UnicodeString(pattern, 0, semicolon);
  const std::u16string positiveShape = CurrencyShape(positive);
  const std::u16string negativeShape =
      semicolon < 0 ? u"-" + positiveShape : CurrencyShape(UnicodeString(pattern, semicolon + 1));
  if (auto code = ShapeCode(positiveShape, kPositiveShapes)) items.SetNumber(TLocaleItem::ICurrency, *code);
  if (auto code = ShapeCode(negativeShape, kNegativeShapes)) items.SetNumber(TLocaleItem::INegCurr, *code);
  items.SetNumber(TLocaleItem::ICurrDigits, decimal->getMaximumFractionDigits());
}

// The eras of an era calendar, the newest first, with the Gregorian year
// each began in: as far back as the eras Windows knows for the calendar.
void LoadEras(const icu::Locale& time, int calendarType, const TItemSetter& items, std::vector<std::string>& names,
              std::vector<std::string>& firstYears) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(time, status));
  std::unique_ptr<icu::DateFormat> shortDate(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, time));
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(shortDate.get());
  icu::GregorianCalendar gregorian(status);
  if (U_FAILURE(status) || calendar == nullptr || simple == nullptr) return;
  int32_t count = 0;
  const UnicodeString* eras = simple->getDateFormatSymbols()->getEras(count);
  for (int32_t era = count - 1; era >= 0; --era) {
    calendar->clear();
    calendar->set(UCAL_ERA, era);
    calendar->set(UCAL_YEAR, 1);
    calendar->set(UCAL_MONTH, UCAL_DECEMBER);
    calendar->set(UCAL_DATE, 31);
    gregorian.setTime(calendar->getTime(status), status);
    const int32_t firstYear = gregorian.get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status) || firstYear < FirstEraYear(calendarType)) break;
    names.push_back(items.Encode(eras[era]));
    firstYears.push_back(std::to_string(firstYear));
  }
}

}  // namespace

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

std::string IcuLocaleName(std::string_view posixName) {
  std::string_view base = posixName;
  std::string modifier;
  if (const size_t at = base.find('@'); at != std::string_view::npos) {
    const std::string_view keywords = base.substr(at + 1);
    if (keywords.find('=') != std::string_view::npos) modifier = "@" + std::string(keywords);
    base = base.substr(0, at);
  }
  if (const size_t dot = base.find('.'); dot != std::string_view::npos) base = base.substr(0, dot);
  if (base.empty() || base == "C" || base == "POSIX") return "en_US";
  return std::string(base) + modifier;
}

namespace {

// The variable that decides the locale of Category: the first of LC_ALL,
// the category's own and LANG that is set and not empty; null when none is.
const char* DecidingVariable(const char* category, const TEnvironment& environment) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') return name;
  }
  return nullptr;
}

// The categories whose locale the program reads.
constexpr const char* kCategories[] = {"LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_NUMERIC", "LC_MONETARY"};

}  // namespace

bool IsReadableLocaleName(const std::string& icuName) {
  // ICU marks a name it cannot parse (a language part of 12 letters or more,
  // a keyword without a name or a value) as bogus; such a locale must not
  // reach its formatters, which do not expect it.
  return !icu::Locale::createFromName(icuName.c_str()).isBogus();
}

std::string EnvironmentLocaleName(const char* category, const TEnvironment& environment) {
  const char* variable = DecidingVariable(category, environment);
  if (variable == nullptr) return "en_US";
  std::string name = IcuLocaleName(environment(variable));
  return IsReadableLocaleName(name) ? name : "en_US";
}

std::vector<TUnreadableLocale> UnreadableLocaleNames(const TEnvironment& environment) {
  std::vector<TUnreadableLocale> unreadable;
  for (const char* category : kCategories) {
    const char* variable = DecidingVariable(category, environment);
    if (variable == nullptr || IsReadableLocaleName(IcuLocaleName(environment(variable)))) continue;
    TUnreadableLocale name{variable, environment(variable)};
    if (std::find(unreadable.begin(), unreadable.end(), name) == unreadable.end()) unreadable.push_back(name);
  }
  return unreadable;
}

std::vector<TUnreadableLocale> UnreadableLocaleNames() { return UnreadableLocaleNames(ProcessEnvironment); }

TIcuLocaleSource::TIcuLocaleSource(TEnvironment environment)
    : FEnvironment(environment ? std::move(environment) : TEnvironment(ProcessEnvironment)) {
  Load();
}

std::optional<std::string> TIcuLocaleSource::LocaleInfo(TLocaleItem item) {
  const auto index = static_cast<size_t>(item);
  return index < FItems.size() ? FItems[index] : std::nullopt;
}

bool TIcuLocaleSource::DbcsEnabled() { return IsDoubleByteCodePage(FCodePage); }

std::array<bool, 256> TIcuLocaleSource::LeadBytes() { return CodePageLeadBytes(FCodePage); }

std::vector<std::string> TIcuLocaleSource::CalendarInfo(int calendar, TCalendarItem item) {
  if (calendar != FCalendar || calendar == kCalGregorian) return {};
  return item == TCalendarItem::EraString ? FEraNames : FEraOffsets;
}

void TIcuLocaleSource::Load() {
  auto locale = [this](const char* category) {
    return icu::Locale::createFromName(EnvironmentLocaleName(category, FEnvironment).c_str());
  };
  const icu::Locale time = locale("LC_TIME");
  const icu::Locale numeric = locale("LC_NUMERIC");
  const icu::Locale monetary = locale("LC_MONETARY");
  const icu::Locale characters = locale("LC_CTYPE");

  FCodePage = WindowsLocaleOf(characters.getLanguage(), characters.getScript(), characters.getCountry()).AnsiCodePage;
  FThreadLocale = WindowsLocaleOf(time.getLanguage(), time.getScript(), time.getCountry()).Lcid;
  FCalendar = CalendarOf(time);
  FItems = {};
  FEraNames.clear();
  FEraOffsets.clear();

  TItemSetter items(FItems, FCodePage);
  LoadDates(time, FCalendar, items);
  LoadTimes(time, items);
  LoadNames(time, items);
  LoadNumbers(numeric, items);
  LoadCurrency(monetary, items);
  if (FCalendar != kCalGregorian) LoadEras(time, FCalendar, items, FEraNames, FEraOffsets);
}

std::unique_ptr<TLocaleSource> CreatePlatformLocaleSource() { return std::make_unique<TIcuLocaleSource>(); }

}  // namespace orv
