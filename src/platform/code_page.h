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

// Whether the code page holds double-byte characters (932, 936, 949, 950).
bool IsDoubleByteCodePage(uint32_t codePage);

// The bytes that begin a double-byte character in the code page (what
// GetCPInfo reports as lead-byte ranges); all false for a single-byte one.
std::array<bool, 256> CodePageLeadBytes(uint32_t codePage);

}  // namespace orv
