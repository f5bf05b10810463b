// The locale source of Windows: the locale of the program's thread, through
// the ANSI locale functions.

#include "os/windows_api.h"

#include "winlocale/locale_source.h"

namespace orv {

namespace {

// The Windows item of each TLocaleItem, in the enumeration's order (month
// and day names follow as ranges).
const LCTYPE kItems[] = {
    LOCALE_SCURRENCY,
    LOCALE_ICURRENCY,
    LOCALE_INEGCURR,
    LOCALE_STHOUSAND,
    LOCALE_SDECIMAL,
    LOCALE_ICURRDIGITS,
    LOCALE_SDATE,
    LOCALE_SSHORTDATE,
    LOCALE_SLONGDATE,
    LOCALE_STIME,
    LOCALE_S1159,
    LOCALE_S2359,
    LOCALE_ITIME,
    LOCALE_ITLZERO,
    LOCALE_ITIMEMARKPOSN,
    LOCALE_ICALENDARTYPE,
    LOCALE_IOPTIONALCALENDAR,
};
// Ties the table's length to the place where the name ranges start: an item put before them
// without a row here fails the build. It checks the count, not the order of the rows.
static_assert(sizeof(kItems) / sizeof(kItems[0]) == static_cast<size_t>(TLocaleItem::SAbbrevMonthName1));

// Items before SAbbrevMonthName1 are looked up in kItems; the later ones are an offset into one of
// four ranges, since Windows numbers these names consecutively: SMonthName1 + 2 gives
// LOCALE_SMONTHNAME1 + 2, March. The tests must stay in the enumeration's order, as each checks
// only the upper end of its range.
LCTYPE WindowsItem(TLocaleItem item) {
  const int index = static_cast<int>(item);
  if (index < static_cast<int>(TLocaleItem::SAbbrevMonthName1)) return kItems[index];
  if (index < static_cast<int>(TLocaleItem::SMonthName1)) {
    return LOCALE_SABBREVMONTHNAME1 + (index - static_cast<int>(TLocaleItem::SAbbrevMonthName1));
  }
  if (index < static_cast<int>(TLocaleItem::SAbbrevDayName1)) {
    return LOCALE_SMONTHNAME1 + (index - static_cast<int>(TLocaleItem::SMonthName1));
  }
  if (index < static_cast<int>(TLocaleItem::SDayName1)) {
    return LOCALE_SABBREVDAYNAME1 + (index - static_cast<int>(TLocaleItem::SAbbrevDayName1));
  }
  return LOCALE_SDAYNAME1 + (index - static_cast<int>(TLocaleItem::SDayName1));
}

// EnumCalendarInfoA gives no context to its callback: the texts are
// collected here, on the one thread that reads the settings.
std::vector<std::string>* gCalendarTexts = nullptr;

// Runs inside CalendarInfo only, while gCalendarTexts is set. TRUE asks for the next text.
BOOL CALLBACK CollectCalendarText(LPSTR text) {
  gCalendarTexts->emplace_back(text);
  return TRUE;
}

class TWin32LocaleSource : public TLocaleSource {
 public:
  std::optional<std::string> LocaleInfo(TLocaleItem item) override {
    const LCTYPE type = WindowsItem(item);
    // A first call without a buffer gives the size, counting the terminating zero.
    const int size = GetLocaleInfoA(GetThreadLocale(), type, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::string text(static_cast<size_t>(size), '\0');
    if (GetLocaleInfoA(GetThreadLocale(), type, text.data(), size) <= 0) return std::nullopt;
    // Drops that terminating zero, which would otherwise stay in the string: "." comes back with
    // size 2 and leaves as length 1.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
  }

  uint32_t ThreadLocale() override { return GetThreadLocale(); }

  bool DbcsEnabled() override { return GetSystemMetrics(SM_DBCSENABLED) != 0; }

  std::array<bool, 256> LeadBytes() override {
    std::array<bool, 256> lead{};
    CPINFO info;
    if (!GetCPInfo(CP_ACP, &info)) return lead;
    // LeadByte holds pairs of first and last byte, ended by two zeros: 81 9F E0 FC 00 00 marks
    // 0x81 to 0x9F and 0xE0 to 0xFC.
    for (int i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] != 0 || info.LeadByte[i + 1] != 0); i += 2) {
      for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead[static_cast<size_t>(b)] = true;
    }
    return lead;
  }

  std::vector<std::string> CalendarInfo(int calendar, TCalendarItem item) override {
    std::vector<std::string> texts;
    // Must be set before the enumeration and cleared after it, as texts is local.
    gCalendarTexts = &texts;
    EnumCalendarInfoA(CollectCalendarText, GetThreadLocale(), static_cast<CALID>(calendar),
                      item == TCalendarItem::EraString ? CAL_SERASTRING : CAL_IYEAROFFSETRANGE);
    gCalendarTexts = nullptr;
    return texts;
  }

  void UseUserDefaultLocale() override { SetThreadLocale(LOCALE_USER_DEFAULT); }
};

}  // namespace

std::unique_ptr<TLocaleSource> CreatePlatformLocaleSource() { return std::make_unique<TWin32LocaleSource>(); }

std::vector<TUnreadableLocale> UnreadableLocaleNames() { return {}; }

}  // namespace orv
