// The Windows locale source: the thread's locale read through GetLocaleInfoA
// and its neighbours, in the system's ANSI code page. The values are those
// the ICU source of the other platforms is made to give.

#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "winlocale/locale_source.h"
#include "os/windows_api.h"

namespace orv {
namespace {

// The thread's locale for one test.
class TThreadLocale {
 public:
  explicit TThreadLocale(LCID locale) : FSaved(GetThreadLocale()) { EXPECT_TRUE(SetThreadLocale(locale)); }
  ~TThreadLocale() { SetThreadLocale(FSaved); }

 private:
  LCID FSaved;
};

TEST(Win32LocaleSourceTest, ItemsOfTheThreadsLocale) {
  if (GetACP() != 1252) GTEST_SKIP() << "the system code page is not 1252";
  struct Case {
    const char* Name;
    LCID Locale;
    std::map<TLocaleItem, std::string> Items;
  } cases[] = {
      {"en-US",
       0x0409,
       {{TLocaleItem::SShortDate, "M/d/yyyy"},
        {TLocaleItem::SLongDate, "dddd, MMMM d, yyyy"},
        {TLocaleItem::SDate, "/"},
        {TLocaleItem::SDecimal, "."},
        {TLocaleItem::SThousand, ","},
        {TLocaleItem::ITime, "0"},
        {TLocaleItem::ITLZero, "0"},
        {TLocaleItem::ITimeMarkPosn, "0"},
        {TLocaleItem::STime, ":"},
        {TLocaleItem::S1159, "AM"},
        {TLocaleItem::SCurrency, "$"},
        {TLocaleItem::ICurrency, "0"},
        {TLocaleItem::ICurrDigits, "2"},
        {TLocaleItem::ICalendarType, "1"},
        {MonthNameItem(1), "January"},
        {AbbrevDayNameItem(7), "Sun"},
        {DayNameItem(1), "Monday"}}},
      {"de-DE",
       0x0407,
       // (Not the short date: Windows gives dd.MM.yyyy, Wine 8 d.M.yyyy.)
       {{TLocaleItem::SDecimal, ","},
        {TLocaleItem::SThousand, "."},
        {TLocaleItem::ITime, "1"},
        {TLocaleItem::ITLZero, "1"},
        {TLocaleItem::SCurrency, "\x80"},  // the euro sign of code page 1252
        {TLocaleItem::ICurrency, "3"},
        {TLocaleItem::INegCurr, "8"},
        {MonthNameItem(3), "M\xE4rz"},
        {DayNameItem(7), "Sonntag"}}},
  };
  std::unique_ptr<TLocaleSource> source = CreatePlatformLocaleSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TThreadLocale locale(c.Locale);
    EXPECT_EQ(source->ThreadLocale(), c.Locale);
    for (const auto& [item, expected] : c.Items) {
      EXPECT_EQ(source->LocaleInfo(item), expected) << "item " << static_cast<int>(item);
    }
    EXPECT_FALSE(source->DbcsEnabled());
    EXPECT_EQ(source->LeadBytes(), (std::array<bool, 256>{}));
  }
}

TEST(Win32LocaleSourceTest, JapaneseErasAreEnumerated) {
  // (The Japanese era calendar is the locale's optional calendar.)
  TThreadLocale locale(0x0411);
  std::unique_ptr<TLocaleSource> source = CreatePlatformLocaleSource();
  const std::vector<std::string> offsets = source->CalendarInfo(kCalJapan, TCalendarItem::IYearOffsetRange);
  // Windows gives every era since 1868; Wine 8 only the current one.
  EXPECT_NE(std::find(offsets.begin(), offsets.end(), "2019"), offsets.end());
  EXPECT_EQ(source->CalendarInfo(kCalJapan, TCalendarItem::EraString).size(), offsets.size());
}

}  // namespace
}  // namespace orv

#endif  // _WIN32
