#pragma once

// A language file shown for inspection, in any of its layouts: the old one
// of pack version 1.1, 1.50 and 2.00 (lang_file.h, lang_conv.h).
//
// Two forms:
// - for a person, one field a line:
//
//     File: Main.lng
//     Layout: 2.00 (identifier offsets of 4 bytes)
//     Header:
//       CurrencySymbol: "€"
//       ...
//     Fonts: 2 (lead byte 7)
//       0: "Arial" word 0x0001 byte 0x02
//     Strings: 3
//       0: "Datei"
//     Properties: 2 groups, 3 bindings
//       Form1
//         Button1.Caption: 12
//     Identifiers: 4
//       12 at 0 tag 0: "OK"
//
//   The old layout has no header, fonts, strings or properties; its
//   identifiers are listed in file order, without tags.
// - for a program, one JSON object:
//
//     {"version": 1, "file": "Main.lng", "layout": "2.00", "codePage": 1252,
//      "header": {"currencySymbol": "€", ..., "extraWord": 4660, "extraChar": 86, "tailByte": 120},
//      "fontLead": 7, "fonts": [{"name": "Arial", "wordData": 1, "byteData": 2}],
//      "strings": ["Datei"],
//      "properties": [{"group": "Form1", "items": [{"name": "Button1.Caption", "ident": 12}]}],
//      "identifiers": [{"ident": 12, "offset": 0, "text": "OK", "tag": 0}]}
//
//   "version" is that of the JSON (kJsonFormatVersion); "layout" is "old",
//   "1.50" or "2.00" (or the version the file names); the old layout gives
//   "oldTextSize" (bytes of its text pool) and its
//   identifiers without "tag", and no header, fonts, strings or properties.
//
// Texts in a language file are bytes in the ANSI code page of the machine
// that wrote it. Both forms decode them from the code page given (the
// system's ANSI code page by default) into UTF-8, as Windows decodes them (in
// 1252 the five unused bytes give the control characters U+0081 ...); a byte
// or sequence the code page does not define shows as U+FFFD. Every text is
// written as a JSON string, in the person's form too: '"', '\' and the
// control characters (U+0000 to U+001F, U+007F to U+009F) escaped. Separator characters of the header are
// one-character texts ("" for code 0).

#include <cstdint>
#include <string>

#include "cli/json_writer.h"
#include "base/bytes.h"

namespace orv {

enum class TDumpFormat { Text, Json };

// Shows Content, the bytes of the language file FileName. Raises what
// reading the layout raises for a damaged file ("Not a language file or old
// version (1.1)" is never raised: a file without the signature is read as
// old).
std::string DumpLangFile(const std::string& fileName, TByteSpan content, TDumpFormat format, uint32_t codePage);

// The same for a file on disk, read without being created or changed
// (EFOpenError when it cannot be opened), in the system's ANSI code page.
std::string DumpLangFile(const std::string& fileName, TDumpFormat format);

}  // namespace orv
