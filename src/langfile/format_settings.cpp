/*
 * Keeps one program-wide set of format settings. The first read fills it with fixed English names
 * and formats, unless a caller has set other values before that.
 */
#include "format_settings.h"

#include <optional>

namespace orv {

namespace {

// Until the locale source exists: the values a locale that gives nothing
// leads to.
TFormatSettings NoLocaleSettings() {
  static const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
  static const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // Fields not assigned below keep the defaults of the struct, such as ',' for ThousandSep and
  // empty era names.
  TFormatSettings s;
  s.ShortDateFormat = "m/d/yy";
  s.LongDateFormat = "mmmm d, yyyy";
  s.TimeAMString = "am";
  s.TimePMString = "pm";
  s.ShortTimeFormat = "h:mm AMPM";
  s.LongTimeFormat = "h:mm:ss AMPM";
  for (int i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = kShortMonths[i];
    s.LongMonthNames[i] = kLongMonths[i];
  }
  for (int i = 0; i < 7; ++i) {
    s.ShortDayNames[i] = kShortDays[i];
    s.LongDayNames[i] = kLongDays[i];
  }
  return s;
}

std::optional<TFormatSettings>& Current() {
  // Being local, the static is constructed on the first call, so other static initialisers can use
  // it too.
  static std::optional<TFormatSettings> current;
  return current;
}

}  // namespace

const TFormatSettings& FormatSettings() {
  if (!Current()) Current() = NoLocaleSettings();
  return *Current();
}

// Later calls assign into the same object, so a reference obtained from FormatSettings earlier
// shows the new values.
void SetFormatSettings(const TFormatSettings& settings) { Current() = settings; }

}  // namespace orv
