/*
 * Converts text between UTF-8 and the Windows code pages through ICU, by way of UTF-16 in both
 * directions. Each conversion opens a converter of its own with OpenConverter, so calls share no
 * converter state. The two lossy functions fall back to 1252 and then to question marks, while
 * TryUtf8ToCodePage gives up at the first failure. AnsiCodePage takes a separate path: an ICU
 * locale name is split into language, script and country, which select the Windows locale that
 * holds the code page number.
 */
#include "winlocale/code_page_icu.h"

#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>

#include "winlocale/code_page.h"
#include "winlocale/locale_source_icu.h"
#include "winlocale/windows_locales.h"

namespace orv {

TConverter OpenConverter(uint32_t codePage) {
  const std::string name = "windows-" + std::to_string(codePage);
  UErrorCode status = U_ZERO_ERROR;
  TConverter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  // The status of the opening call carries on into this one, and a failure here closes the
  // converter on return, so a caller gets one that writes "?" or none.
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

namespace {

// Writes U+FFFD for a byte sequence the code page does not define; ICU's own
// substitute in single-byte code pages would be the control character U+001A.
void WriteReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                               UConverterCallbackReason reason, UErrorCode* status) {
  // Reasons above UCNV_IRREGULAR tell of the converter being reset, closed or cloned; no text is
  // at hand then, so nothing may be written.
  if (reason > UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

}  // namespace

std::string Utf8ToCodePage(std::string_view utf8, uint32_t codePage) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // 1252, for one, has a place for U+00A0 but none for U+202F, which would come out as "?".
  text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(static_cast<UChar>(0x00A0)));
  TConverter converter = OpenConverter(codePage);
  if (!converter) converter = OpenConverter(1252);
  // One "?" for each code point, so a surrogate pair counts once.
  if (!converter) return std::string(static_cast<size_t>(text.countChar32()), '?');
  UErrorCode status = U_ZERO_ERROR;
  // With no buffer ICU only counts the bytes and reports an overflow, which is the expected
  // outcome here and no failure.
  const int32_t length = ucnv_fromUChars(converter.get(), nullptr, 0, text.getBuffer(), text.length(), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    return std::string(static_cast<size_t>(text.countChar32()), '?');
  }
  std::string result(static_cast<size_t>(length), '\0');
  // ICU calls return at once when the status they are given holds a failure, so the overflow of
  // the counting call must be cleared first.
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter.get(), result.data(), length, text.getBuffer(), text.length(), &status);
  if (U_FAILURE(status)) return std::string(static_cast<size_t>(text.countChar32()), '?');
  return result;
}

bool TryUtf8ToCodePage(std::string_view utf8, uint32_t codePage, std::string& result) {
  result.clear();
  // Empty text succeeds before the code page is looked at, even one ICU does not know.
  if (utf8.empty()) return true;
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  // Counts the UTF-16 units and already fails on malformed UTF-8. "é" is the two bytes C3 A9:
  // units becomes 1, and in 1252 the length below is 1 for the byte E9.
  u_strFromUTF8(nullptr, 0, &units, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  std::u16string text(static_cast<size_t>(units), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(text.data(), units, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) return false;

  TConverter converter = OpenConverter(codePage);
  if (!converter) return false;
  // Takes the place of the "?" substitution that OpenConverter sets up; without it a character the
  // code page lacks would be replaced and the call would succeed.
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return false;
  const int32_t length = ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), units, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  result.assign(static_cast<size_t>(length), '\0');
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter.get(), result.data(), length, text.data(), units, &status);
  return U_SUCCESS(status);
}

std::string CodePageToUtf8(std::string_view text, uint32_t codePage) {
  if (text.empty()) return {};
  TConverter converter = OpenConverter(codePage);
  if (!converter) converter = OpenConverter(1252);
  if (!converter) return std::string(text.size(), '?');
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), WriteReplacementCharacter, nullptr, nullptr, nullptr, &status);
  // Does nothing when setting the callback has failed, so the one check below covers both steps.
  icu::UnicodeString unicode(text.data(), static_cast<int32_t>(text.size()), converter.get(), status);
  if (U_FAILURE(status)) return std::string(text.size(), '?');
  std::string utf8;
  unicode.toUTF8String(utf8);
  return utf8;
}

uint32_t AnsiCodePageOf(const std::string& icuLocaleName) {
  const icu::Locale locale = icu::Locale::createFromName(icuLocaleName.c_str());
  return WindowsLocaleOf(locale.getLanguage(), locale.getScript(), locale.getCountry()).AnsiCodePage;
}

// Nothing is kept between calls: the locale name is looked up again each time.
uint32_t AnsiCodePage() { return AnsiCodePageOf(EnvironmentLocaleName("LC_CTYPE", ProcessEnvironment)); }

bool IsDoubleByteCodePage(uint32_t codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::array<bool, 256> CodePageLeadBytes(uint32_t codePage) {
  std::array<bool, 256> lead{};
  if (!IsDoubleByteCodePage(codePage)) return lead;
  TConverter converter = OpenConverter(codePage);
  if (!converter) return lead;
  UBool starters[256] = {};
  UErrorCode status = U_ZERO_ERROR;
  // Marks the bytes that start a two-byte character; on failure the table stays all false, as for
  // a single-byte code page.
  ucnv_getStarters(converter.get(), starters, &status);
  if (U_FAILURE(status)) return lead;
  for (size_t i = 0; i < lead.size(); ++i) lead[i] = starters[i] != 0;
  return lead;
}

}  // namespace orv
