#pragma once

// The locale format settings that a language file's header carries: a
// program-wide set of values that the platform derives from the machine's
// locale when the program starts. CaptureFormatSettings copies them into a
// header, cutting every text to its field's capacity.

#include <array>
#include <cstdint>
#include <string>

namespace orv {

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
};

// The program-wide settings, read from the machine's locale on first use.
const TFormatSettings& FormatSettings();

// Replaces the program-wide settings (tests, and a refresh after the
// machine's settings changed).
void SetFormatSettings(const TFormatSettings& settings);

}  // namespace orv
