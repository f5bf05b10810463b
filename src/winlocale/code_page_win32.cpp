/*
 * Converts text between UTF-8 and the code pages with the system's own calls, by way of UTF-16.
 * ToWide and FromWide each call the system twice, once for the length and once to fill a buffer of
 * that size; the public functions differ in the flags they pass and in what they do on failure.
 */
#include <windows.h>

#include "winlocale/code_page.h"

namespace orv {

namespace {

// UTF-16 of Text in the code page; empty on failure. Flags as the conversion
// call takes them.
bool ToWide(std::string_view text, UINT codePage, DWORD flags, std::wstring& wide) {
  // The system call fails for a length of zero, so empty text is answered here as a success.
  wide.clear();
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.assign(static_cast<size_t>(length), L'\0');
  return MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length) == length;
}

bool FromWide(const std::wstring& wide, UINT codePage, bool strict, std::string& result) {
  result.clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  // The code pages of UTF-7 and UTF-8 take no default character.
  BOOL* used = strict && codePage != CP_UTF8 ? &usedDefault : nullptr;
  // Without this flag the system may put a similar character in place of a missing one, such as
  // "A" for U+0100 in 1252, and not report it as a default character.
  const DWORD flags = strict && codePage != CP_UTF8 ? WC_NO_BEST_FIT_CHARS : 0;
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, used);
  if (length <= 0) return false;
  result.assign(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(codePage, flags, wide.data(), size, result.data(), length, nullptr, used) != length)
    return false;
  // Stays FALSE unless the strict case passed its address, so a lossy conversion succeeds even
  // when characters were replaced.
  return !usedDefault;
}

}  // namespace

std::string Utf8ToCodePage(std::string_view utf8, uint32_t codePage) {
  std::wstring wide;
  ToWide(utf8, CP_UTF8, 0, wide);
  for (wchar_t& c : wide) {
    if (c == 0x202F) c = 0x00A0;
  }
  std::string result;
  // One "?" for each UTF-16 unit, so a character outside the basic plane gives two.
  if (!FromWide(wide, codePage, false, result)) result.assign(wide.size(), '?');
  return result;
}

bool TryUtf8ToCodePage(std::string_view utf8, uint32_t codePage, std::string& result) {
  std::wstring wide;
  if (!ToWide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS, wide)) return false;
  return FromWide(wide, codePage, true, result);
}

std::string CodePageToUtf8(std::string_view text, uint32_t codePage) {
  std::wstring wide;
  // A code page the system does not know reads as 1252, as elsewhere.
  if (!IsValidCodePage(codePage)) codePage = 1252;
  if (!ToWide(text, codePage, 0, wide)) return std::string(text.size(), '?');
  std::string result;
  FromWide(wide, CP_UTF8, false, result);
  return result;
}

uint32_t AnsiCodePage() { return GetACP(); }

bool IsDoubleByteCodePage(uint32_t codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::array<bool, 256> CodePageLeadBytes(uint32_t codePage) {
  std::array<bool, 256> lead{};
  CPINFO info{};
  if (!GetCPInfo(codePage, &info)) return lead;
  // The ranges are pairs of first and last byte, ended by zeros. For 932 they are 81 to 9F and E0
  // to FC, and the loop stops at the third pair.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    // An int can pass 255, so a range ending at FF would still end the loop.
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead[static_cast<size_t>(b)] = true;
  }
  return lead;
}

}  // namespace orv
