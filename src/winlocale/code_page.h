#pragma once

// Windows code pages: the 8-bit encodings the ANSI functions of Windows give
// their texts in (1252 Western European, 932 Japanese, ...).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// Text in UTF-8 turned into the code page. A character the code page cannot
// hold becomes "?", as does a byte that is not UTF-8; a narrow no-break
// space becomes a no-break space first, as Windows gives it.
std::string Utf8ToCodePage(std::string_view utf8, uint32_t codePage);

// Text in UTF-8 turned into the code page exactly: false, and Result
// unspecified, when the bytes are not UTF-8 or a character has no place in
// the code page.
bool TryUtf8ToCodePage(std::string_view utf8, uint32_t codePage, std::string& result);

// Text in the code page turned into UTF-8. A byte or a sequence that the
// code page does not define becomes U+FFFD.
std::string CodePageToUtf8(std::string_view text, uint32_t codePage);

// The system's ANSI code page: the one Windows names (GetACP); elsewhere the
// code page of the language of the environment's LC_CTYPE locale (LC_ALL,
// LC_CTYPE, LANG), as the locale source gives its texts in; 1252 for "C".
uint32_t AnsiCodePage();

// Whether the code page holds double-byte characters (932, 936, 949, 950).
bool IsDoubleByteCodePage(uint32_t codePage);

// The bytes that begin a double-byte character in the code page (what
// GetCPInfo reports as lead-byte ranges); all false for a single-byte one.
std::array<bool, 256> CodePageLeadBytes(uint32_t codePage);

}  // namespace orv
