#pragma once

// The bytes of a language file in the 2.00 and 1.50 layouts, block by block.
// TzLangFile (lang_file.h) reads them with one routine per block and
// TzLangFileEdit (lang_file_edit.h) writes 2.00 the same way. The old layout
// of pack version 1.1, which has no signature, is described in lang_conv.h.
//
// Integers are little-endian, without gaps or alignment. A short string is
// one length byte n (0 to 255) and n bytes of text in the ANSI code page,
// with no terminator. The two layouts differ only in the width of the
// identifier offsets. The blocks follow one another in the order below; the
// numbers of the notes are their places in the file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.h"

namespace orv {

// Every count of the layout but the font count is 16 bits wide, and a short
// string holds at most 255 characters.
constexpr size_t kLangMaxCount = 65535;
constexpr size_t kLangMaxShortString = 255;

// 1. Signature and version, the first 6 bytes of the header, without length
//    bytes:
//      "LF"                    2 bytes (the signature)
//      version                 4 bytes: "2.00" or "1.50"
//    A file that does not begin with "LF" is no language file of these
//    layouts. Any version but "1.50" is read as 2.00.
constexpr std::string_view kLangSignature = "LF";
constexpr size_t kLangVersionSize = 4;
constexpr std::string_view kLangVersion200 = "2.00";
constexpr std::string_view kLangVersion150 = "1.50";

// The layouts a language file can be in.
enum class TLangLayout {
  Old,         // pack version 1.1, without a signature (lang_conv.h)
  Version150,  // "LF1.50"
  Version200   // "LF2.00", and any later version, read as 2.00
};

// The layout the first bytes of a language file show: "LF", a digit, ".",
// two digits begin a 1.50 file ("1.50") or a 2.00 one (any other version);
// anything else, a file shorter than the 6 bytes included, is the old layout.
TLangLayout LangLayoutOf(TByteSpan bytes);

// The version characters of a file that LangLayoutOf finds in the 2.00 or
// 1.50 layout ("2.00", "1.50", or another version read as 2.00); empty for
// the old layout.
std::string_view LangVersionOf(TByteSpan bytes);

// The width of the identifier offsets of a version: 2 bytes for "1.50", 4
// for any other.
int32_t OffsetSizeOf(std::string_view version);

// 2. The rest of the header: the locale format settings, 91 bytes plus the
//    characters of its short strings (97 bytes with the signature and the
//    version). Capacities are those of the fields of TzLangHeader; a longer
//    stored text is read whole and cut to its field.
//      CurrencySymbol          short string (capacity 10)
//      CurrencyFormat          1 byte
//      NegCurrencyFormat       1 byte
//      ThousandSep             1 byte
//      DecimalSep              1 byte
//      CurrencyDigits          1 byte
//      DateSep                 1 byte
//      ShortDateFmt            short string (12)
//      LongDateFmt             short string (30)
//      TimeSep                 1 byte
//      TimeAM, TimePM          short strings (6 each)
//      ShortTimeFmt            short string (20)
//      LongTimeFmt             short string (20)
//      ShortMonthNames         12 short strings (6 each), January first
//      LongMonthNames          12 short strings (20 each)
//      ShortDayNames           7 short strings (6 each), Sunday first
//      LongDayNames            7 short strings (20 each)
//      EraNames                7 short strings (10 each)
//      EraYearOffsets          7 signed 32-bit integers
//      ExtraWord               2 bytes
//      ExtraChar               1 byte
//      tail byte               1 byte (FTailByte of the model)

// 3. Reserved block A: 10 bytes, written as zeros, skipped on reading.
constexpr size_t kLangReservedASize = 10;

// 4. Font block:
//      lead byte               1 byte (FFontLead of the model)
//      count                   signed 32-bit integer; 0 or less: no entries
//      per entry:
//        Name                  short string
//        WordData              2 bytes
//        ByteData              1 byte

// 5. Reserved block B: 20 bytes, written as zeros, skipped on reading.
constexpr size_t kLangReservedBSize = 20;

// 6. String block:
//      count                   2 bytes
//      count short strings

// 7. Property block, the bindings of form properties to identifiers:
//      group count             2 bytes
//      per group:
//        name                  short string (the form)
//        entry count           2 bytes
//        per entry:
//          name                short string (the property)
//          identifier          2 bytes

// 8. Identifier table:
//      count                   2 bytes
//      per entry:
//        Ident                 2 bytes
//        Offset                4 bytes (2 bytes in version "1.50"): where the
//                              text begins in the string pool
//        Tag                   2 bytes
constexpr int32_t kLangOffsetSize200 = 4;
constexpr int32_t kLangOffsetSize150 = 2;

// 9. String pool: the rest of the file. A text runs from its offset up to,
//    not including, the next zero byte. The writer lays the texts down in
//    table order, each followed by its zero byte.

}  // namespace orv
