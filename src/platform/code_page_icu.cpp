/*
 * Converts UTF-8 to a Windows code page and reports lead bytes, both by means of an ICU converter
 * opened for the one call and closed by its unique_ptr. Failures of ICU are not raised: a
 * conversion falls back to windows-1252 and then to question marks, and the lead-byte table stays
 * all false.
 */
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

#include "code_page.h"

namespace orv {

namespace {

struct TConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// ICU's converter for a Windows code page, with "?" for what it cannot hold;
// none for a code page ICU does not know.
TConverter OpenConverter(uint32_t codePage) {
  const std::string name = "windows-" + std::to_string(codePage);
  UErrorCode status = U_ZERO_ERROR;
  TConverter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

}  // namespace

std::string Utf8ToCodePage(std::string_view utf8, uint32_t codePage) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(static_cast<UChar>(0x00A0)));
  TConverter converter = OpenConverter(codePage);
  if (!converter) converter = OpenConverter(1252);
  // One "?" for each code point, not for each UTF-16 unit, so a character outside the BMP gives a
  // single mark.
  if (!converter) return std::string(static_cast<size_t>(text.countChar32()), '?');
  UErrorCode status = U_ZERO_ERROR;
  // A first pass without a buffer only measures. ICU reports U_BUFFER_OVERFLOW_ERROR along with
  // the length needed, so that status is the expected one here and not a failure.
  const int32_t length = ucnv_fromUChars(converter.get(), nullptr, 0, text.getBuffer(), text.length(), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    return std::string(static_cast<size_t>(text.countChar32()), '?');
  }
  std::string result(static_cast<size_t>(length), '\0');
  status = U_ZERO_ERROR;
  // The buffer has no room for a terminating NUL; ICU answers that with a warning, which U_FAILURE
  // does not count.
  ucnv_fromUChars(converter.get(), result.data(), length, text.getBuffer(), text.length(), &status);
  if (U_FAILURE(status)) return std::string(static_cast<size_t>(text.countChar32()), '?');
  return result;
}

bool IsDoubleByteCodePage(uint32_t codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::array<bool, 256> CodePageLeadBytes(uint32_t codePage) {
  std::array<bool, 256> lead{};
  // ICU gives starters only for multi-byte converters, so single-byte code pages are answered
  // before one is opened.
  if (!IsDoubleByteCodePage(codePage)) return lead;
  TConverter converter = OpenConverter(codePage);
  if (!converter) return lead;
  UBool starters[256] = {};
  UErrorCode status = U_ZERO_ERROR;
  ucnv_getStarters(converter.get(), starters, &status);
  if (U_FAILURE(status)) return lead;
  for (size_t i = 0; i < lead.size(); ++i) lead[i] = starters[i] != 0;
  return lead;
}

}  // namespace orv
